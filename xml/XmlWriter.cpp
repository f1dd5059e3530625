// CXmlNode::CreateXmlText: one writing routine over a sink runs twice, first counting, then
// into a block of exactly the counted size, so the two passes cannot disagree. The tree is
// walked with a heap stack of open elements: no call nests per level, whatever the depth.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"

namespace {

// Counts characters, and stores them too when it has a buffer; never writes past capacity.
// Counting alone adds runs of tabs at once: indentation grows with the square of the depth,
// and a deep tree must not take that long to be found too long (see WriteXmlElement).
struct XmlTextSink {
  wchar_t* buffer;
  size_t capacity;
  uint64_t count;

  void Put(wchar_t c) {
    if (buffer && count < capacity) buffer[count] = c;
    ++count;
  }
  void Put(const wchar_t* text) {
    for (; *text; ++text) Put(*text);
  }
  void PutTabs(int n) {
    if (n <= 0) return;
    if (!buffer) {
      count += uint64_t(n);
      return;
    }
    for (int i = 0; i < n; ++i) Put(L'\t');
  }
  void PutEncoded(const wchar_t* text) {
    for (; *text; ++text) {
      switch (*text) {
        case L'&': Put(L"&amp;"); break;
        case L'<': Put(L"&lt;"); break;
        case L'>': Put(L"&gt;"); break;
        case L'"': Put(L"&quot;"); break;
        case L'\'': Put(L"&apos;"); break;
        default: Put(*text); break;
      }
    }
  }
};

struct WriteFrame {
  const XmlNodeRecord* record;
  int contentLevel;  // e: -1 compact, -2 inline text, else the level of the content
  int childLevel;
  int next;     // next order position to write
  bool tagged;  // named: has a start tag (and, unless a declaration, an end tag)
};

inline bool HasName(const XmlNodeRecord* record) { return record->name && record->name[0]; }

// Writes the start tag of record at level (-1 compact) and gives its frame.
WriteFrame BeginElement(const XmlNodeRecord* record, int level, XmlTextSink& sink) {
  WriteFrame frame;
  frame.record = record;
  frame.next = 0;
  frame.tagged = HasName(record);
  int items = XmlItemCount(record);
  int e = level;
  // A lone text stands inline between the tags.
  if (!record->isDeclaration && items == 1 && record->textCount == 1 && level >= 0) e = -2;
  frame.contentLevel = e;
  if (e == -1) frame.childLevel = -1;
  else if (frame.tagged && !record->isDeclaration) frame.childLevel = e + 1;
  else frame.childLevel = e;
  if (!frame.tagged) return frame;

  sink.PutTabs(level > 0 ? level : 0);
  sink.Put(L'<');
  if (record->isDeclaration) sink.Put(L'?');
  sink.Put(record->name);
  for (int i = 0; i < record->attributeCount; ++i) {
    const XmlAttributeEntry& attribute = record->attributes[i];
    if (!attribute.name || !attribute.name[0]) continue;
    sink.Put(L' ');
    sink.Put(attribute.name);
    if (attribute.value) {
      sink.Put(L"=\"");
      sink.PutEncoded(attribute.value);
      sink.Put(L'"');
    }
  }
  if (record->isDeclaration) {
    sink.Put(L"?>");
    if (e != -1) sink.Put(L'\n');
  } else if (items > 0) {
    sink.Put(L'>');
    if (e >= 0) sink.Put(L'\n');
  }
  return frame;
}

void EndElement(const WriteFrame& frame, XmlTextSink& sink) {
  const XmlNodeRecord* record = frame.record;
  if (!frame.tagged || record->isDeclaration) return;
  int e = frame.contentLevel;
  if (XmlItemCount(record) == 0) {
    sink.Put(L"/>");
  } else {
    sink.PutTabs(e);  // nothing for e below 0
    sink.Put(L"</");
    sink.Put(record->name);
    sink.Put(L'>');
  }
  if (e != -1) sink.Put(L'\n');
}

// Writes the item at the frame's next position; a child is returned to be begun.
const XmlNodeRecord* WriteItem(WriteFrame& frame, XmlTextSink& sink) {
  const XmlNodeRecord* record = frame.record;
  int entry = record->order[frame.next++];
  int index = XmlOrderIndex(entry);
  int e = frame.contentLevel;
  switch (XmlOrderKind(entry)) {
    case XmlItemText: {
      const wchar_t* text = record->texts[index];
      if (!text || !text[0]) break;
      if (e >= 0) sink.PutTabs(e + 1);
      sink.PutEncoded(text);
      if (e >= 0) sink.Put(L'\n');
      break;
    }
    case XmlItemClear: {
      const XmlClearEntry& clear = record->clears[index];
      bool hasOpen = clear.openTag && clear.openTag[0];
      if (e != -1 && hasOpen) sink.PutTabs(e + 1);
      if (hasOpen) sink.Put(clear.openTag);
      if (clear.value) sink.Put(clear.value);
      if (clear.closeTag) sink.Put(clear.closeTag);
      if (e != -1) sink.Put(L'\n');
      break;
    }
    case XmlItemChild: return record->children[index];
  }
  return nullptr;
}

// Longer texts are not made (lengths are ints): counting stops as soon as it passes this.
const uint64_t XmlMaxTextLength = uint64_t(INT_MAX) - 1;

// Writes top and its subtree at level; false when out of memory or the text grows beyond
// XmlMaxTextLength.
bool WriteXmlElement(const XmlNodeRecord* top, int level, XmlTextSink& sink) {
  WriteFrame* stack = nullptr;
  int capacity = 0;
  int depth = 0;
  if (!XmlReserve(stack, capacity, depth, 16)) return false;
  stack[depth++] = BeginElement(top, level, sink);
  while (depth > 0) {
    if (sink.count > XmlMaxTextLength) {
      free(stack);
      return false;
    }
    WriteFrame& frame = stack[depth - 1];
    if (frame.next >= XmlItemCount(frame.record)) {
      EndElement(frame, sink);
      --depth;
      continue;
    }
    const XmlNodeRecord* child = WriteItem(frame, sink);
    if (!child) continue;
    int childLevel = frame.childLevel;
    if (!XmlReserve(stack, capacity, depth, 16)) {
      free(stack);
      return false;
    }
    stack[depth++] = BeginElement(child, childLevel, sink);
  }
  free(stack);
  return true;
}

}  // namespace

wchar_t* CXmlNode::CreateXmlText(const CXmlNode& node, bool format, int* length) {
  if (length) *length = 0;
  const XmlNodeRecord* record = XmlRecordAccess::Get(node);
  if (!record) return nullptr;
  int level = format && g_XmlOptions.TrimWhiteSpace ? 0 : -1;
  XmlTextSink counter = {nullptr, 0, 0};
  if (!WriteXmlElement(record, level, counter) || counter.count > XmlMaxTextLength ||
      counter.count >= uint64_t(SIZE_MAX / sizeof(wchar_t)))
    return nullptr;
  size_t count = size_t(counter.count);
  wchar_t* text = static_cast<wchar_t*>(malloc((count + 1) * sizeof(wchar_t)));
  if (!text) return nullptr;
  XmlTextSink writer = {text, count, 0};
  if (!WriteXmlElement(record, level, writer) || writer.count != counter.count) {
    free(text);
    return nullptr;
  }
  text[count] = 0;
  if (length) *length = int(count);
  return text;
}

void FreeXmlText(wchar_t* text) { free(text); }

size_t GetXmlEncodedLength(const wchar_t* text) {
  if (!text) return 0;
  XmlTextSink counter = {nullptr, 0, 0};
  counter.PutEncoded(text);
  return size_t(counter.count);
}

size_t EncodeXmlEntities(wchar_t* destination, const wchar_t* text) {
  if (!destination) return 0;
  if (!text) {
    destination[0] = 0;
    return 0;
  }
  XmlTextSink writer = {destination, SIZE_MAX, 0};
  writer.PutEncoded(text);
  destination[writer.count] = 0;
  return size_t(writer.count);
}
