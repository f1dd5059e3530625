// CXmlNode::ParseText: the parser's items (XmlParseSink.h) built into a tree of records.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"
#include "xml/XmlParseSink.h"
#include "xml/XmlParser.h"

namespace {

const int ParserGrowthStep = 50;

struct XmlScratchArrays;

// Builds the records: the root is made first, every element is added to the current one.
class CXmlTreeSink : public IXmlParseSink {
public:
  explicit CXmlTreeSink(XmlNodeRecord* root) : m_Root(root), m_Node(root) {}
  virtual ~CXmlTreeSink() { FreeScratch(); }

  bool OpenElement(const wchar_t* name, size_t nameLength, bool isDeclaration) override;
  bool AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                    size_t valueLength) override;
  bool AddText(const wchar_t* text, size_t length, bool join) override;
  bool AddClear(const wchar_t* value, size_t length, const wchar_t* openTag,
                const wchar_t* closeTag) override;
  bool CloseElement() override;

  // Cuts the last joined text and the root's arrays; elements left open by a stop own the
  // blocks they were lent.
  void Finish();

private:
  void LendArrays(XmlNodeRecord* node, int depth);
  void FinishArrays(XmlNodeRecord* node, int depth);
  void FreeScratch();
  void FinishJoin();

  XmlNodeRecord* m_Root;
  XmlNodeRecord* m_Node;
  int m_Depth = 0;
  // Arrays kept for reuse, one set per depth.
  XmlScratchArrays* m_Scratch = NULL;
  int m_ScratchCount = 0;
  // The text that comments were last joined into, kept with room to grow so that many
  // joins stay linear; cut to size when another text is joined or the parse ends.
  XmlNodeRecord* m_JoinRecord = NULL;
  int m_JoinIndex = 0;
  size_t m_JoinLength = 0;
  size_t m_JoinCapacity = 0;
};

// The arrays of the open element at one depth. An element grows its arrays in blocks of the
// parser's growth step while it is open and holds arrays of exactly its sizes once closed;
// the large blocks it grew are kept here and lent to the next element opened at the same
// depth. So an element costs one exact block per kind it has, and no block is ever shrunk
// in place: shrinking leaves a free fragment behind each element, and a heap whose free
// lists fill with such fragments searches them on every later allocation (quadratic).
// A block belongs either to one open element or to its slot here, never to both.
struct XmlScratchArrays {
  XmlNodeRecord** children;
  int childCapacity;
  wchar_t** texts;
  int textCapacity;
  XmlClearEntry* clears;
  int clearCapacity;
  XmlAttributeEntry* attributes;
  int attributeCapacity;
  int* order;
  int orderCapacity;
};

template <class T>
static void LendArray(T*& spare, int& spareCapacity, T*& array, int& capacity) {
  if (array || !spare) return;
  array = spare;
  capacity = spareCapacity;
  spare = NULL;
  spareCapacity = 0;
}

// Gives a new element at depth the blocks kept for that depth (when there are any).
void CXmlTreeSink::LendArrays(XmlNodeRecord* node, int depth) {
  if (depth >= m_ScratchCount) {
    int count = depth + 16;
    void* grown = realloc(m_Scratch, size_t(count) * sizeof(XmlScratchArrays));
    if (!grown) return;  // the element grows blocks of its own
    m_Scratch = static_cast<XmlScratchArrays*>(grown);
    memset(m_Scratch + m_ScratchCount, 0,
           size_t(count - m_ScratchCount) * sizeof(XmlScratchArrays));
    m_ScratchCount = count;
  }
  XmlScratchArrays& slot = m_Scratch[depth];
  LendArray(slot.children, slot.childCapacity, node->children, node->childCapacity);
  LendArray(slot.texts, slot.textCapacity, node->texts, node->textCapacity);
  LendArray(slot.clears, slot.clearCapacity, node->clears, node->clearCapacity);
  LendArray(slot.attributes, slot.attributeCapacity, node->attributes, node->attributeCapacity);
  LendArray(slot.order, slot.orderCapacity, node->order, node->orderCapacity);
}

// Leaves the array with exactly count entries (none for 0); a larger block goes back to the
// slot. Without memory for the exact copy the element keeps its larger block.
template <class T>
static void ReturnArray(T*& array, int& capacity, int count, T*& spare, int& spareCapacity) {
  if (!array || capacity <= count) return;
  T* exact = NULL;
  if (count > 0) {
    exact = static_cast<T*>(malloc(size_t(count) * sizeof(T)));
    if (!exact) return;
    memcpy(static_cast<void*>(exact), static_cast<const void*>(array), size_t(count) * sizeof(T));
  }
  if (spare && spareCapacity >= capacity) {
    free(array);
  } else {
    free(spare);
    spare = array;
    spareCapacity = capacity;
  }
  array = exact;
  capacity = count;
}

// Cuts the arrays of an element at depth that closes (the nameless root has depth 0).
void CXmlTreeSink::FinishArrays(XmlNodeRecord* node, int depth) {
  if (depth <= 0 || depth >= m_ScratchCount) {
    XmlCutArrays(node);
    return;
  }
  XmlScratchArrays& slot = m_Scratch[depth];
  ReturnArray(node->children, node->childCapacity, node->childCount, slot.children,
              slot.childCapacity);
  ReturnArray(node->texts, node->textCapacity, node->textCount, slot.texts, slot.textCapacity);
  ReturnArray(node->clears, node->clearCapacity, node->clearCount, slot.clears,
              slot.clearCapacity);
  ReturnArray(node->attributes, node->attributeCapacity, node->attributeCount,
              slot.attributes, slot.attributeCapacity);
  ReturnArray(node->order, node->orderCapacity, XmlItemCount(node), slot.order,
              slot.orderCapacity);
}

void CXmlTreeSink::FreeScratch() {
  for (int i = 0; i < m_ScratchCount; ++i) {
    XmlScratchArrays& slot = m_Scratch[i];
    free(slot.children);
    free(slot.texts);
    free(slot.clears);
    free(slot.attributes);
    free(slot.order);
  }
  free(m_Scratch);
  m_Scratch = NULL;
  m_ScratchCount = 0;
}


void CXmlTreeSink::FinishJoin() {
  if (!m_JoinRecord) return;
  wchar_t*& text = m_JoinRecord->texts[m_JoinIndex];
  wchar_t* cut = static_cast<wchar_t*>(realloc(text, (m_JoinLength + 1) * sizeof(wchar_t)));
  if (cut) text = cut;
  m_JoinRecord = NULL;
}

void CXmlTreeSink::Finish() {
  FinishJoin();
  FreeScratch();
  XmlCutArrays(m_Root);
}

bool CXmlTreeSink::OpenElement(const wchar_t* name, size_t nameLength, bool isDeclaration) {
  wchar_t* copy = XmlCopySpan(name, nameLength);
  XmlNodeRecord* child =
      copy ? XmlAddChildRecord(m_Node, copy, isDeclaration, -1, ParserGrowthStep) : NULL;
  if (!child) return false;
  m_Node = child;
  ++m_Depth;
  LendArrays(m_Node, m_Depth);
  return true;
}

bool CXmlTreeSink::AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                                size_t valueLength) {
  wchar_t* nameCopy = XmlCopySpan(name, nameLength);
  wchar_t* valueCopy = value ? XmlCopySpan(value, valueLength) : NULL;
  if (!nameCopy || (value && !valueCopy)) {
    free(nameCopy);
    free(valueCopy);
    return false;
  }
  return XmlAddAttributeRecord(m_Node, nameCopy, valueCopy, ParserGrowthStep) != NULL;
}

bool CXmlTreeSink::AddText(const wchar_t* text, size_t length, bool join) {
  if (!join) {
    wchar_t* copy = XmlCopySpan(text, length);
    return copy && XmlAddTextRecord(m_Node, copy, -1, ParserGrowthStep);
  }
  // Repeated joins into one text grow it geometrically.
  int index = m_Node->textCount - 1;
  if (m_JoinRecord != m_Node || m_JoinIndex != index) {
    FinishJoin();
    m_JoinRecord = m_Node;
    m_JoinIndex = index;
    m_JoinLength = wcslen(m_Node->texts[index]);
    m_JoinCapacity = m_JoinLength;
  }
  size_t needed = m_JoinLength + length;
  wchar_t*& joined = m_Node->texts[index];
  if (needed > m_JoinCapacity) {
    size_t capacity = m_JoinCapacity * 2 > needed ? m_JoinCapacity * 2 : needed;
    wchar_t* grown = static_cast<wchar_t*>(realloc(joined, (capacity + 1) * sizeof(wchar_t)));
    if (!grown) return false;
    joined = grown;
    m_JoinCapacity = capacity;
  }
  memcpy(joined + m_JoinLength, text, length * sizeof(wchar_t));
  joined[needed] = 0;
  m_JoinLength = needed;
  return true;
}

bool CXmlTreeSink::AddClear(const wchar_t* value, size_t length, const wchar_t* openTag,
                            const wchar_t* closeTag) {
  wchar_t* copy = XmlCopySpan(value, length);
  return copy && XmlAddClearRecord(m_Node, copy, openTag, closeTag, -1, ParserGrowthStep);
}

bool CXmlTreeSink::CloseElement() {
  FinishArrays(m_Node, m_Depth);
  m_Node = m_Node->parent;
  --m_Depth;
  return true;
}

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
  return NULL;
}

}  // namespace

CXmlNode CXmlNode::ParseText(const wchar_t* text, const wchar_t* firstTag,
                             XmlParseResult* result) {
  XmlParseResult outcome;
  if (!text) {
    if (result) {
      result->errorCode = XmlErrorNoElements;
      result->line = 0;
      result->column = 0;
    }
    return CXmlNode();
  }
  XmlNodeRecord* root = XmlNewRecord(NULL, false);
  if (!root) {
    if (result) {
      result->errorCode = XmlErrorOutOfMemory;
      result->line = 0;
      result->column = 0;
    }
    return CXmlNode();
  }
  root->referenceCount = 1;
  CXmlNode rootHandle = XmlRecordAccess::Adopt(root);
  if (result) outcome = *result;  // line and column stay for code 0
  int code;
  {
    CXmlTreeSink sink(root);
    code = ParseXmlToSink(text, sink, &outcome);
    sink.Finish();
  }
  CXmlNode found;
  if (code <= XmlWarningNoXmlTag) {
    if (root->childCount == 1 && root->textCount == 0 && root->clearCount == 0 &&
        root->attributeCount == 0)
      found = XmlRecordAccess::Share(root->children[0]);
    else
      found = rootHandle;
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
