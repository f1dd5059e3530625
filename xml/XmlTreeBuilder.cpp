// CXmlNode::ParseText: the parser's items (XmlParseSink.h) built into a tree of records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"
#include "xml/XmlParseSink.h"
#include "xml/XmlParser.h"

namespace {

// Grows a frame array geometrically to room for needed entries; false when out of memory.
template <class T, class N>
bool GrowFrameArray(T*& array, N& capacity, N needed) {
  if (needed <= capacity) return true;
  N grown = capacity ? capacity * 2 : 16;
  if (grown < needed) grown = needed;
  if (size_t(grown) > SIZE_MAX / sizeof(T)) return false;
  void* block = realloc(array, size_t(grown) * sizeof(T));
  if (!block) return false;
  array = static_cast<T*>(block);
  capacity = grown;
  return true;
}

// Builds the records. An open element is gathered in the frame of its depth (its texts in
// one character buffer, its items as offsets into it) and becomes one compact record, one
// block carved from a shared chunk, when it closes: its arrays exact, its texts behind them. Frames are kept
// for the next element at the same depth, so their buffers grow only to the largest
// element's size, and no block is ever shrunk in place.
class CXmlTreeSink : public IXmlParseSink {
public:
  CXmlTreeSink() {}
  virtual ~CXmlTreeSink();

  // Makes the first frames; false when out of memory.
  bool Begin() { return GrowFrames(16); }

  bool OpenElement(const wchar_t* name, size_t nameLength, bool isDeclaration) override;
  bool AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                    size_t valueLength) override;
  bool AddText(const wchar_t* text, size_t length, bool join) override;
  bool AddClear(const wchar_t* value, size_t length, const wchar_t* openTag,
                const wchar_t* closeTag) override;
  bool CloseElement() override;

  // After a parse of code 0 to 2: the nameless root with what it received (refcount 0);
  // nullptr when out of memory.
  XmlNodeRecord* BuildRoot();

private:
  static const size_t NoValue = ~size_t(0);
  struct CClear {
    size_t value;
    const wchar_t* openTag;
    const wchar_t* closeTag;
  };
  struct CAttribute {
    size_t name;
    size_t value;  // NoValue: written without "="
  };
  struct CFrame {
    const wchar_t* name;  // in the document
    size_t nameLength;
    bool isDeclaration;
    XmlNodeRecord** children;  // closed children, each holding its parent's reference
    int childCount, childCapacity;
    size_t* texts;  // offsets into chars
    int textCount, textCapacity;
    CClear* clears;
    int clearCount, clearCapacity;
    CAttribute* attributes;
    int attributeCount, attributeCapacity;
    int* order;
    int orderCount, orderCapacity;
    wchar_t* chars;  // the texts, each with its NUL
    size_t charCount, charCapacity;
  };

  // Appends the span and a NUL to the frame's characters; its offset goes to offset.
  static bool AppendChars(CFrame& frame, const wchar_t* text, size_t length, size_t& offset);
  static bool AddOrder(CFrame& frame, int index, int kind);
  // The record of the frame (children adopted, the frame emptied); nullptr when out of memory.
  XmlNodeRecord* BuildRecord(CFrame& frame);
  static void ReleaseChildren(CFrame& frame);
  // Room for at least count frames, the new ones empty.
  bool GrowFrames(int count);

  XmlRecordChunk* m_Chunk = nullptr;  // where records are carved from
  CFrame* m_Frames = nullptr;         // [0] the root, [depth] the current element; all kept
  int m_FrameCount = 0;
  int m_Depth = 0;
};

CXmlTreeSink::~CXmlTreeSink() {
  for (int i = 0; i < m_FrameCount; ++i) {
    CFrame& frame = m_Frames[i];
    ReleaseChildren(frame);
    free(frame.children);
    free(frame.texts);
    free(frame.clears);
    free(frame.attributes);
    free(frame.order);
    free(frame.chars);
  }
  free(m_Frames);
  XmlLeaveChunk(m_Chunk);
}

void CXmlTreeSink::ReleaseChildren(CFrame& frame) {
  for (int i = 0; i < frame.childCount; ++i) XmlReleaseRecord(frame.children[i]);
  frame.childCount = 0;
}

bool CXmlTreeSink::AppendChars(CFrame& frame, const wchar_t* text, size_t length, size_t& offset) {
  if (length >= SIZE_MAX / sizeof(wchar_t) - frame.charCount - 1) return false;
  if (!GrowFrameArray(frame.chars, frame.charCapacity, frame.charCount + length + 1)) return false;
  offset = frame.charCount;
  if (length) memcpy(frame.chars + offset, text, length * sizeof(wchar_t));
  frame.chars[offset + length] = 0;
  frame.charCount += length + 1;
  return true;
}

bool CXmlTreeSink::AddOrder(CFrame& frame, int index, int kind) {
  if (frame.orderCount >= XmlMaxItemsOfKind) return false;
  if (!GrowFrameArray(frame.order, frame.orderCapacity, frame.orderCount + 1)) return false;
  frame.order[frame.orderCount++] = XmlOrderEntry(index, kind);
  return true;
}

bool CXmlTreeSink::GrowFrames(int count) {
  int capacity = m_FrameCount;
  if (!GrowFrameArray(m_Frames, capacity, count)) return false;
  memset(static_cast<void*>(m_Frames + m_FrameCount), 0,
         size_t(capacity - m_FrameCount) * sizeof(CFrame));
  m_FrameCount = capacity;
  return true;
}

bool CXmlTreeSink::OpenElement(const wchar_t* name, size_t nameLength, bool isDeclaration) {
  if (m_Depth + 1 >= m_FrameCount && !GrowFrames(m_Depth + 2)) return false;
  CFrame& frame = m_Frames[++m_Depth];
  frame.name = name;
  frame.nameLength = nameLength;
  frame.isDeclaration = isDeclaration;
  return true;
}

bool CXmlTreeSink::AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                                size_t valueLength) {
  CFrame& frame = m_Frames[m_Depth];
  if (frame.attributeCount >= XmlMaxItemsOfKind ||
      !GrowFrameArray(frame.attributes, frame.attributeCapacity, frame.attributeCount + 1))
    return false;
  CAttribute& entry = frame.attributes[frame.attributeCount];
  entry.value = NoValue;
  if (!AppendChars(frame, name, nameLength, entry.name) ||
      (value && !AppendChars(frame, value, valueLength, entry.value)))
    return false;
  ++frame.attributeCount;
  return true;
}

bool CXmlTreeSink::AddText(const wchar_t* text, size_t length, bool join) {
  CFrame& frame = m_Frames[m_Depth];
  if (join) {
    // The joined text is the last characters of the frame: drop its NUL and go on.
    --frame.charCount;
    size_t offset = 0;
    return AppendChars(frame, text, length, offset);
  }
  if (frame.textCount >= XmlMaxItemsOfKind ||
      !GrowFrameArray(frame.texts, frame.textCapacity, frame.textCount + 1) ||
      !AddOrder(frame, frame.textCount, XmlItemText))
    return false;
  if (!AppendChars(frame, text, length, frame.texts[frame.textCount])) {
    --frame.orderCount;
    return false;
  }
  ++frame.textCount;
  return true;
}

bool CXmlTreeSink::AddClear(const wchar_t* value, size_t length, const wchar_t* openTag,
                            const wchar_t* closeTag) {
  CFrame& frame = m_Frames[m_Depth];
  if (frame.clearCount >= XmlMaxItemsOfKind ||
      !GrowFrameArray(frame.clears, frame.clearCapacity, frame.clearCount + 1) ||
      !AddOrder(frame, frame.clearCount, XmlItemClear))
    return false;
  CClear& entry = frame.clears[frame.clearCount];
  entry.openTag = openTag;
  entry.closeTag = closeTag;
  if (!AppendChars(frame, value, length, entry.value)) {
    --frame.orderCount;
    return false;
  }
  ++frame.clearCount;
  return true;
}

XmlNodeRecord* CXmlTreeSink::BuildRecord(CFrame& frame) {
  // Arrays of pointers first, then the order, then the characters: each stays aligned.
  const size_t childBytes = size_t(frame.childCount) * sizeof(XmlNodeRecord*);
  const size_t textBytes = size_t(frame.textCount) * sizeof(wchar_t*);
  const size_t clearBytes = size_t(frame.clearCount) * sizeof(XmlClearEntry);
  const size_t attributeBytes = size_t(frame.attributeCount) * sizeof(XmlAttributeEntry);
  const size_t orderBytes = size_t(frame.orderCount) * sizeof(int);
  const size_t nameChars = frame.name ? frame.nameLength + 1 : 0;
  const size_t charBytes = (frame.charCount + nameChars) * sizeof(wchar_t);
  size_t bytes = childBytes + textBytes + clearBytes + attributeBytes + orderBytes + charBytes;
  XmlNodeRecord* record = XmlNewCompactRecord((bytes + 7) & ~size_t(7), &m_Chunk);
  if (!record) return nullptr;
  char* area = XmlInlineArea(record);
  record->isDeclaration = frame.isDeclaration ? 1 : 0;
  if (frame.childCount) {
    record->children = reinterpret_cast<XmlNodeRecord**>(area);
    memcpy(record->children, frame.children, childBytes);
    for (int i = 0; i < frame.childCount; ++i) record->children[i]->parent = record;
  }
  area += childBytes;
  wchar_t** texts = reinterpret_cast<wchar_t**>(area);
  area += textBytes;
  XmlClearEntry* clears = reinterpret_cast<XmlClearEntry*>(area);
  area += clearBytes;
  XmlAttributeEntry* attributes = reinterpret_cast<XmlAttributeEntry*>(area);
  area += attributeBytes;
  if (frame.orderCount) {
    record->order = reinterpret_cast<int*>(area);
    memcpy(record->order, frame.order, orderBytes);
  }
  area += orderBytes;
  wchar_t* chars = reinterpret_cast<wchar_t*>(area);
  if (frame.charCount)
    memcpy(chars, frame.chars, frame.charCount * sizeof(wchar_t));  // chars may be null
  if (frame.name) {
    record->name = chars + frame.charCount;
    memcpy(record->name, frame.name, frame.nameLength * sizeof(wchar_t));
    record->name[frame.nameLength] = 0;
  }
  if (frame.textCount) {
    record->texts = texts;
    for (int i = 0; i < frame.textCount; ++i) texts[i] = chars + frame.texts[i];
  }
  if (frame.clearCount) {
    record->clears = clears;
    for (int i = 0; i < frame.clearCount; ++i) {
      clears[i].value = chars + frame.clears[i].value;
      clears[i].openTag = frame.clears[i].openTag;
      clears[i].closeTag = frame.clears[i].closeTag;
    }
  }
  if (frame.attributeCount) {
    record->attributes = attributes;
    for (int i = 0; i < frame.attributeCount; ++i) {
      attributes[i].name = chars + frame.attributes[i].name;
      attributes[i].value =
          frame.attributes[i].value == NoValue ? nullptr : chars + frame.attributes[i].value;
    }
  }
  record->childCount = record->childCapacity = frame.childCount;
  record->textCount = record->textCapacity = frame.textCount;
  record->clearCount = record->clearCapacity = frame.clearCount;
  record->attributeCount = record->attributeCapacity = frame.attributeCount;
  record->orderCapacity = frame.orderCount;
  frame.childCount = frame.textCount = frame.clearCount = frame.attributeCount = 0;
  frame.orderCount = 0;
  frame.charCount = 0;
  return record;
}

bool CXmlTreeSink::CloseElement() {
  CFrame& parent = m_Frames[m_Depth - 1];
  if (parent.childCount >= XmlMaxItemsOfKind ||
      !GrowFrameArray(parent.children, parent.childCapacity, parent.childCount + 1) ||
      !AddOrder(parent, parent.childCount, XmlItemChild))
    return false;
  XmlNodeRecord* record = BuildRecord(m_Frames[m_Depth]);
  if (!record) {
    --parent.orderCount;
    return false;
  }
  record->referenceCount = 1;  // the parent's
  parent.children[parent.childCount++] = record;
  --m_Depth;
  return true;
}

XmlNodeRecord* CXmlTreeSink::BuildRoot() { return BuildRecord(m_Frames[0]); }

// The element named firstTag: the node itself, or the first such child, looking into the
// children of declarations on the way.
XmlNodeRecord* FindFirstTag(XmlNodeRecord* node, const wchar_t* firstTag) {
  if (XmlNamesEqual(node->name, firstTag)) return node;
  XmlNodeRecord* list = node;
  int i = 0;
  while (i < list->childCount) {
    XmlNodeRecord* child = list->children[i];
    if (XmlNamesEqual(child->name, firstTag)) return child;
    if (child->isDeclaration) {
      list = child;
      i = 0;
    } else {
      ++i;
    }
  }
  return nullptr;
}

}  // namespace

CXmlNode CXmlNode::ParseText(const wchar_t* text, const wchar_t* firstTag, XmlParseResult* result) {
  XmlParseResult outcome;
  if (!text) {
    if (result) {
      result->errorCode = XmlErrorNoElements;
      result->line = 0;
      result->column = 0;
    }
    return CXmlNode();
  }
  if (result) outcome = *result;  // line and column stay for code 0
  XmlNodeRecord* root = nullptr;
  {
    CXmlTreeSink sink;
    bool ready = sink.Begin();
    if (ready && ParseXmlToSink(text, sink, &outcome) <= XmlWarningNoXmlTag)
      ready = (root = sink.BuildRoot()) != nullptr;
    if (!ready) {
      outcome.errorCode = XmlErrorOutOfMemory;
      outcome.line = 0;
      outcome.column = 0;
    }
  }
  if (root) root->referenceCount = 1;
  CXmlNode rootHandle = XmlRecordAccess::Adopt(root);
  CXmlNode found;
  if (root) {
    if (root->childCount == 1 && root->textCount == 0 && root->clearCount == 0 &&
        root->attributeCount == 0)
      found = XmlRecordAccess::Share(root->children[0]);
    else found = rootHandle;
    if (firstTag && *firstTag) {
      XmlNodeRecord* tag = FindFirstTag(XmlRecordAccess::Get(found), firstTag);
      found = XmlRecordAccess::Share(tag);
      if (!tag) {
        outcome.errorCode = XmlErrorFirstTagNotFound;
        outcome.line = 0;
        outcome.column = 0;
      }
    }
  }
  rootHandle.Release();  // a found child stays as a top-level node
  if (result) *result = outcome;
  return found;
}
