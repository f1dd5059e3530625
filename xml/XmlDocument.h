// XML document module: an XML document kept as a tree of reference-counted node records
// reached through CXmlNode handles; the parser that builds such a tree from wide text, the
// writer that turns it back into text, and the operations that search and edit it.
//
// Plain style: texts and arrays handed in or added are heap blocks (malloc/free); a parsed
// element keeps its own in one block (XmlNodeRecord.h), which edits respect. Nothing is
// thrown; failures show as the empty node, nullptr, the empty entries or an error code. Texts
// are wide, NUL-terminated. Names compare with only A-Z folded.
// Single-threaded: counts are plain integers, options and empty objects are process-wide.
#pragma once

#include <cstddef>

struct XmlNodeRecord;

// Kinds of the items of a node (order array entries use 0, 2 and 3).
enum XmlItemKind {
  XmlItemChild = 0,
  XmlItemAttribute = 1,
  XmlItemText = 2,
  XmlItemClear = 3,
  XmlItemNone = 4,
};

// Result codes of parsing, the file reader and writer, and Base64. 0 success; 1 and 2 are
// warnings that keep the parsed tree; 17 and 19 are Base64 warnings; the rest are errors.
enum XmlErrorCode {
  XmlErrorNone = 0,
  XmlWarningUnmatchedEndTag = 1,
  XmlWarningNoXmlTag = 2,
  XmlErrorNoXmlData = 3,
  XmlErrorMissingStartTagName = 4,
  XmlErrorMissingEndTagName = 5,
  XmlErrorUnmatchedEndTag = 6,
  XmlErrorUnmatchedClearTagEnd = 7,
  XmlErrorUnexpectedToken = 8,
  XmlErrorNoElements = 9,
  XmlErrorFileNotFound = 10,
  XmlErrorFirstTagNotFound = 11,
  XmlErrorUnknownEntity = 12,
  XmlErrorCharAbove255 = 13,  // never raised: texts are always wide
  XmlErrorConversion = 14,
  XmlErrorOpenForWriting = 15,
  XmlErrorCannotWrite = 16,
  XmlWarningBase64Length = 17,
  XmlErrorBase64IllegalChar = 18,
  XmlWarningBase64Truncated = 19,
  XmlErrorBase64BufferTooSmall = 20,
  XmlErrorNestingTooDeep = 21,  // an element opened below XmlMaxNestingDepth open elements
  XmlErrorOutOfMemory = 22,     // a heap block could not be had
};

// The parser refuses an element nested deeper than this many open elements (code 21): a
// guard against texts made only to exhaust memory, far above any real document. Every walk
// over a tree (parsing, writing, copying, releasing) keeps its own stack on the heap, so the
// depth costs no machine stack.
const int XmlMaxNestingDepth = 1000000;

// A raw item (CDATA, comment, document type, ...). The tags are not owned: they point at the
// parser's clear-tag texts, or at texts of the caller's that must outlive the item.
struct XmlClearEntry {
  wchar_t* value;
  const wchar_t* openTag;
  const wchar_t* closeTag;
};

// value is nullptr for an attribute written without "=".
struct XmlAttributeEntry {
  wchar_t* name;
  wchar_t* value;
};

// Outcome of a parse or a file read: line and column count from 1; they are set for every
// non-zero code (0 and 0 where there is no position: codes 3, 9, 10, 11 and 14) and left
// as they are for code 0.
struct XmlParseResult {
  int errorCode = 0;
  int line = 0;
  int column = 0;
};

// Process-wide options; the program keeps the defaults (SetXmlOptions changes them).
struct XmlOptions {
  bool TrimWhiteSpace;          // on: texts lose outer blanks; the writer may indent
  bool JoinTextAroundComments;  // on: text, comment, text parses as one joined text
  bool AutoDetectFileEncoding;  // on: LoadFromFile tells wide from multibyte text
  int MultiByteEncoding;        // 1 = UTF-8; kept, never read
};
extern XmlOptions g_XmlOptions;

// The empty entries that failed lookups return copies of (or point at).
extern const XmlClearEntry g_EmptyXmlClear;
extern const XmlAttributeEntry g_EmptyXmlAttribute;

struct XmlContentEntry;

// A handle of one node record; the null handle is the empty node. Copying a handle adds a
// reference to its record, destroying or overwriting one releases it; the record (with the
// children only it holds) is freed with its last reference. A child that a handle still
// holds outlives its released parent as a top-level node.
//
// Pointers returned into a record (texts, entries) stay valid until that item is changed or
// removed or the record's array of that kind grows (entry pointers) or the record is freed.
class CXmlNode {
public:
  CXmlNode() : m_Record(nullptr) {}
  CXmlNode(const CXmlNode& other);
  CXmlNode(CXmlNode&& other) noexcept;
  CXmlNode& operator=(const CXmlNode& other);
  CXmlNode& operator=(CXmlNode&& other) noexcept;
  virtual ~CXmlNode();

  // Drops this handle's reference; the handle becomes the empty node.
  void Release();
  // Both handles reach the same record (two empty nodes are the same).
  bool IsSameNode(const CXmlNode& other) const { return m_Record == other.m_Record; }

  // ---- Reading; all accept the empty node and out-of-range indexes.
  const wchar_t* GetName() const;  // nullptr for the empty node and a nameless node
  int GetChildCount() const;
  int GetAttributeCount() const;
  int GetTextCount() const;
  int GetClearCount() const;
  int GetElementCount() const;  // children + texts + clears + attributes
  CXmlNode GetChild(int index) const;
  const wchar_t* GetText(int index) const;  // index among the texts, in document order
  XmlAttributeEntry GetAttribute(int index) const;
  const wchar_t* GetAttributeName(int index) const;
  const wchar_t* GetAttributeValue(int index) const;
  XmlClearEntry GetClear(int index) const;
  CXmlNode GetParent() const;
  bool IsDeclaration() const;
  bool IsEmpty() const { return m_Record == nullptr; }

  // ---- Building. Texts are copied (nullptr stays nullptr). position is an order position among
  // children, texts and clears (-1 or beyond the end = append).
  static CXmlNode CreateTopNode(const wchar_t* name, bool isDeclaration = false);
  CXmlNode AddChild(const wchar_t* name, bool isDeclaration = false, int position = -1);
  const wchar_t* AddText(const wchar_t* text, int position = -1);
  const XmlAttributeEntry* AddAttribute(const wchar_t* name, const wchar_t* value);
  // nullptr tags become "<![CDATA[" and "]]>".
  const XmlClearEntry* AddClear(const wchar_t* value, const wchar_t* openTag = nullptr,
                                const wchar_t* closeTag = nullptr, int position = -1);

  // Forms that take texts allocated with malloc (or XmlCopyText) into the record's
  // ownership; they are freed at once when nothing is added. growthStep: see XmlReserve.
  static CXmlNode CreateTopNodeOwned(wchar_t* name, bool isDeclaration);
  CXmlNode AddChildOwned(wchar_t* name, bool isDeclaration, int position, int growthStep);
  const wchar_t* AddTextOwned(wchar_t* text, int position, int growthStep);
  const XmlAttributeEntry* AddAttributeOwned(wchar_t* name, wchar_t* value, int growthStep);
  const XmlClearEntry* AddClearOwned(wchar_t* value, const wchar_t* openTag,
                                     const wchar_t* closeTag, int position, int growthStep);

  // ---- Parsing: the tree of the text, or the empty node for codes above 2. A text with one
  // top-level element and nothing else gives that element; otherwise the nameless root
  // holding the top-level items. firstTag (not empty) selects that element of the result.
  static CXmlNode ParseText(const wchar_t* text, const wchar_t* firstTag = nullptr,
                            XmlParseResult* result = nullptr);

  // ---- Writing: a new NUL-terminated text (free it with FreeXmlText), indented with one
  // tab per level when format is set and TrimWhiteSpace is on, else compact; its length
  // without the NUL goes to length. The empty node gives nullptr and 0.
  static wchar_t* CreateXmlText(const CXmlNode& node, bool format, int* length = nullptr);

  // ---- Search; names compare with A-Z folded. index (in and out): where to start, set to
  // the found position + 1.
  bool IsAttributeSet(const wchar_t* name) const;
  const wchar_t* GetAttributeByName(const wchar_t* name, int* index = nullptr) const;
  const wchar_t* GetAttributeByName(const wchar_t* name, int occurrence) const;
  CXmlNode GetChildByName(const wchar_t* name, int* index = nullptr) const;
  // occurrence 0 or more: the (occurrence+1)-th such child; negative: the last one.
  CXmlNode GetChildByName(const wchar_t* name, int occurrence) const;
  int CountChildrenByName(const wchar_t* name) const;
  // The next child named childName with an attribute attributeName (of that value, when not
  // nullptr; an attribute of that name without a value ends the test of that child).
  CXmlNode GetChildWithAttribute(const wchar_t* childName, const wchar_t* attributeName,
                                 const wchar_t* attributeValue = nullptr,
                                 int* index = nullptr) const;
  // Item i: the attributes first, then the items in document order; kind XmlItemNone past
  // the end and for the empty node.
  XmlContentEntry EnumContents(int i) const;

  // ---- Positions. IndexOf*: the index of the item stored at that very pointer (nullptr gives 0
  // when there is such an item), -1 when none. PositionOf*: the item's order position, -1
  // when not found; an index beyond the last item means the last, a negative one -1.
  int IndexOfText(const wchar_t* text) const;
  int IndexOfClear(const wchar_t* value) const;
  int PositionOfText(int index) const;
  int PositionOfText(const wchar_t* text) const;
  int PositionOfClear(int index) const;
  int PositionOfClear(const wchar_t* value) const;
  int PositionOfClear(const XmlClearEntry* entry) const;  // nullptr = item 0
  int PositionOfChild(int index) const;
  int PositionOfChild(const CXmlNode& child) const;
  int PositionOfChild(const wchar_t* name, int occurrence) const;  // nullptr name: by index

  // ---- Deleting; an item out of range or not found changes nothing.
  void DeleteAttribute(int index);
  void DeleteAttribute(const wchar_t* name);
  void DeleteAttribute(const XmlAttributeEntry* entry);  // by entry address or name pointer
  void DeleteText(int index);
  void DeleteText(const wchar_t* text);
  void DeleteClear(int index);
  void DeleteClear(const wchar_t* value);
  void DeleteClear(const XmlClearEntry* entry);
  // Detaches the node from its parent and empties it and its whole subtree, even records
  // that other handles still hold (they stay as empty nameless nodes).
  void DeleteNodeContent();

  // ---- Updating. Copying forms copy the new texts first, so an item's own text may be
  // passed; Owned forms take malloc'ed texts. A replaced text is freed unless it is the
  // very same pointer. The result points at the stored entry or text, nullptr when nothing
  // was stored.
  // Attribute index: replaces its value, and its name when newName is given; out of range
  // adds newName=newValue when newName is given.
  const XmlAttributeEntry* UpdateAttribute(const wchar_t* newValue, const wchar_t* newName,
                                           int index);
  // By name: the first attribute called name; missing, it is added under newName, else
  // under name.
  const XmlAttributeEntry* UpdateAttribute(const wchar_t* newValue, const wchar_t* newName,
                                           const wchar_t* name);
  const XmlAttributeEntry* UpdateAttributeOwned(wchar_t* newValue, wchar_t* newName, int index);
  const XmlAttributeEntry* UpdateAttributeOwned(wchar_t* newValue, wchar_t* newName,
                                                const wchar_t* name);
  // Clear items keep their tags; a missing one is appended with the CDATA tags.
  const XmlClearEntry* UpdateClear(const wchar_t* newValue, int index);
  const XmlClearEntry* UpdateClear(const wchar_t* newValue, const wchar_t* oldValue);
  const XmlClearEntry* UpdateClear(const wchar_t* newValue, const XmlClearEntry* oldEntry);
  const XmlClearEntry* UpdateClearOwned(wchar_t* newValue, int index);
  // Texts: a missing one is appended.
  const wchar_t* UpdateText(const wchar_t* newText, int index);
  const wchar_t* UpdateText(const wchar_t* newText, const wchar_t* oldText);
  const wchar_t* UpdateTextOwned(wchar_t* newText, int index);

  // ---- Moving and copying.
  // Puts node under this one at the order position (-1 = the end) and returns it; a node
  // with a parent is moved from there. A nameless node stays where it is and gives up its
  // children instead, in order. Refused (the empty node is returned) when either node is
  // empty or node is this node or one of its ancestors, which would make a cycle.
  CXmlNode AddChildNode(const CXmlNode& node, int position = -1);
  // A new top-level tree equal to this node and its subtree (clear tags shared).
  CXmlNode DeepCopy() const;

  // ---- Files.
  // Writes FF FE, an XML declaration line unless the node is (or starts with) a declaration,
  // and the node's text: 0, 15 (cannot create) or 16 (cannot write). The empty node: 0. An
  // existing file is replaced only after the whole text was written (foundation/WholeFile.h).
  static int SaveToFile(const CXmlNode& node, const wchar_t* path, bool format);
  // Reads the file (UTF-16 LE, UTF-8 with its mark, or the ANSI code page) and parses it:
  // codes 10 (cannot open), 3 (empty), 14 (conversion), else those of ParseText.
  static CXmlNode LoadFromFile(const wchar_t* path, const wchar_t* firstTag,
                               XmlParseResult* result);
  // LoadFromFile; on any non-zero code a stop box "XML Parsing error" names the file, the
  // code's text and the position, and the empty node is returned (the process goes on).
  static CXmlNode LoadFromFileOrExit(const wchar_t* path, const wchar_t* firstTag);

private:
  friend struct XmlRecordAccess;
  XmlNodeRecord* m_Record;
};

// One item of CXmlNode::EnumContents: kind and the field of that kind.
struct XmlContentEntry {
  int kind;
  CXmlNode child;
  XmlAttributeEntry attribute;
  const wchar_t* text;
  XmlClearEntry clear;
};

// The text of an error code; "Unknown" for any other value.
const wchar_t* GetXmlErrorText(int code);
// Frees a text of CXmlNode::CreateXmlText (or of XmlCopyText); nullptr is allowed.
void FreeXmlText(wchar_t* text);
// Writes text with & < > " ' as entities to destination (room for GetXmlEncodedLength(text)
// + 1 characters) and ends it with a NUL; returns the characters written without the NUL.
size_t EncodeXmlEntities(wchar_t* destination, const wchar_t* text);
size_t GetXmlEncodedLength(const wchar_t* text);
// A malloc'ed copy of length characters (-1 = up to the NUL) plus a NUL; nullptr for nullptr.
wchar_t* XmlCopyText(const wchar_t* text, int length = -1);
// Sets the flags, and the multibyte encoding when it is not 0; returns 0.
int SetXmlOptions(int multiByteEncoding, bool autoDetectFileEncoding, bool trimWhiteSpace,
                  bool joinTextAroundComments);
const wchar_t* GetXmlVersionText();
CXmlNode GetEmptyXmlNode();
