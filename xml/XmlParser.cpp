// CXmlNode::ParseText: one forgiving pass over the text, without validation. Open elements
// are tracked through the records' parent pointers, so no call nests per element; depth is
// still limited (XmlMaxNestingDepth) to keep every later walk over the tree shallow.
#include "xml/XmlParser.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/CaseFold.h"
#include "xml/XmlNodeRecord.h"

const XmlClearTag ClearTagTable[ClearTagCount] = {
    {L"<![CDATA[", 9, L"]]>"}, {L"<!DOCTYPE", 9, L">"},        {L"<!--", 4, L"-->"},
    {L"<PRE>", 5, L"</PRE>"},  {L"<Script>", 8, L"</Script>"},
};
const wchar_t* const XmlDoctypeSubsetClose = L"]>";

const XmlEntity XmlEntityTable[XmlEntityCount] = {
    {L"&amp;", 5, L'&'}, {L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'},
    {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

static const int DoctypeTag = 1;
static const int CommentTag = 2;
static const int ParserGrowthStep = 50;

static inline bool IsXmlBlank(wchar_t c) {
  return c == L'\n' || c == L' ' || c == L'\t' || c == L'\r';
}

const wchar_t* GetXmlErrorText(int code) {
  static const wchar_t* const texts[] = {
      L"No error",
      L"Warning: Unmatched end tag",
      L"Warning: No XML tag found",
      L"Error: No XML data",
      L"Error: Missing start tag name",
      L"Error: Missing end tag name",
      L"Error: Unmatched end tag",
      L"Error: Unmatched clear tag end",
      L"Error: Unexpected token found",
      L"Error: No elements found",
      L"Error: File not found",
      L"Error: First Tag not found",
      L"Error: Unknown character entity",
      L"Error: Character code above 255 is forbidden in MultiByte char mode.",
      L"Error: unable to convert between WideChar and MultiByte chars",
      L"Error: unable to open file for writing",
      L"Error: cannot write into file",
      L"Warning: Base64-string length is not a multiple of 4",
      L"Error: Base64-string contains an illegal character",
      L"Warning: Base64-string is truncated",
      L"Error: Base64 decode output buffer is too small",
      L"Error: Elements nested too deeply",
      L"Error: Not enough memory",
  };
  if (code < 0 || code >= int(sizeof(texts) / sizeof(texts[0]))) return L"Unknown";
  return texts[code];
}

void GetNextXmlToken(XmlParseState& state, XmlToken& token) {
  const wchar_t* text = state.text;
  size_t p = state.position;
  while (IsXmlBlank(text[p])) ++p;
  const wchar_t c = text[p];
  token.start = text + p;
  token.clearTag = -1;
  size_t length = 0;
  if (c == 0) {
    token.kind = XmlTokenEnd;
    token.length = 0;
    state.position = p;
    return;
  }
  if (c == L'<') {
    for (int i = 0; i < ClearTagCount; ++i) {
      if (wcsncmp(text + p, ClearTagTable[i].open, size_t(ClearTagTable[i].openLength)) == 0) {
        token.kind = XmlTokenClearOpen;
        token.length = size_t(ClearTagTable[i].openLength);
        token.clearTag = i;
        state.position = p + token.length;
        return;
      }
    }
  }
  token.kind = -1;
  if (c == L'"' || c == L'\'') {
    // A quote scan stops at "<": it fails at most twice between two "<", so stays linear.
    size_t q = p + 1;
    while (text[q] && text[q] != c && text[q] != L'<') ++q;
    if (text[q] == c) {
      token.kind = XmlTokenQuoted;
      length = q + 1 - p;
    }
  } else if (c == L'<') {
    token.kind = text[p + 1] == L'/' ? XmlTokenOpenEnd
                 : text[p + 1] == L'?' ? XmlTokenOpenDecl
                                       : XmlTokenOpen;
    length = token.kind == XmlTokenOpen ? 1 : 2;
  } else if (c == L'=') {
    token.kind = XmlTokenEquals;
    length = 1;
  } else if (c == L'>') {
    token.kind = XmlTokenClose;
    length = 1;
  } else if (c == L'/' && text[p + 1] == L'>') {
    token.kind = XmlTokenCloseEmpty;
    length = 2;
  }
  if (token.kind >= 0) {
    token.length = length;
    state.position = p + length;
    return;
  }
  // Text: up to "<", ">", "=", "/>", the NUL or a blank (consumed, not part of it).
  size_t q = p + 1;
  for (;; ++q) {
    wchar_t d = text[q];
    if (d == 0 || d == L'<' || d == L'>' || d == L'=' || IsXmlBlank(d) ||
        (d == L'/' && text[q + 1] == L'>'))
      break;
  }
  token.kind = XmlTokenText;
  token.length = q - p;
  state.position = IsXmlBlank(text[q]) ? q + 1 : q;
}

static int DigitValue(wchar_t c, bool hex) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (hex && c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (hex && c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

wchar_t* DecodeXmlEntities(const wchar_t* start, size_t length, bool* failed) {
  *failed = false;
  // Nothing decodes longer than it is written (a pair comes from at least 8 characters).
  wchar_t* out = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
  if (!out) return NULL;
  size_t o = 0;
  size_t i = 0;
  while (i < length) {
    wchar_t c = start[i];
    if (c != L'&') {
      out[o++] = c;
      ++i;
      continue;
    }
    if (i + 1 < length && start[i + 1] == L'#') {
      size_t j = i + 2;
      bool hex = j < length && (start[j] == L'x' || start[j] == L'X');
      if (hex) ++j;
      unsigned long value = 0;
      size_t digits = 0;
      bool tooLarge = false;
      for (; j < length && start[j] != L';'; ++j) {
        int d = DigitValue(start[j], hex);
        if (d < 0) break;
        ++digits;
        if (!tooLarge) {
          value = value * (hex ? 16 : 10) + unsigned(d);
          tooLarge = value > 0x10FFFF;
        }
      }
      // No ";" in the span, a non-digit, no digit, 0 or beyond U+10FFFF: a bad reference.
      if (j >= length || start[j] != L';' || digits == 0 || tooLarge || value == 0) break;
      if (value > 0xFFFF) {
        value -= 0x10000;
        out[o++] = wchar_t(0xD800 + (value >> 10));
        out[o++] = wchar_t(0xDC00 + (value & 0x3FF));
      } else {
        out[o++] = wchar_t(value);
      }
      i = j + 1;
      continue;
    }
    int matched = -1;
    for (int e = 0; e < XmlEntityCount && matched < 0; ++e) {
      size_t n = size_t(XmlEntityTable[e].length);
      if (i + n > length) continue;
      size_t k = 1;
      while (k < n && FoldLowerAZ(start[i + k]) == XmlEntityTable[e].text[k]) ++k;
      if (k == n) matched = e;
    }
    if (matched < 0) break;
    out[o++] = XmlEntityTable[matched].character;
    i += size_t(XmlEntityTable[matched].length);
  }
  if (i < length) {
    free(out);
    *failed = true;
    return NULL;
  }
  out[o] = 0;
  return out;
}

bool TagNameDiffers(const wchar_t* elementName, const wchar_t* tagText) {
  if (!elementName || !*elementName) return true;
  size_t k = 0;
  for (; elementName[k]; ++k)
    if (FoldLowerAZ(tagText[k]) != FoldLowerAZ(elementName[k])) return true;
  wchar_t next = tagText[k];
  return !(IsXmlBlank(next) || next == L'/' || next == L'<' || next == L'>' || next == L'=');
}

// Cuts the text last joined into to its exact size.
static void FinishJoin(XmlParseState& state) {
  if (!state.joinRecord) return;
  wchar_t*& text = state.joinRecord->texts[state.joinIndex];
  wchar_t* cut = static_cast<wchar_t*>(realloc(text, (state.joinLength + 1) * sizeof(wchar_t)));
  if (cut) text = cut;
  state.joinRecord = NULL;
}

// Appends add to text index of record; repeated joins into one text grow it geometrically.
static bool JoinText(XmlParseState& state, XmlNodeRecord* record, int index, const wchar_t* add) {
  if (state.joinRecord != record || state.joinIndex != index) {
    FinishJoin(state);
    state.joinRecord = record;
    state.joinIndex = index;
    state.joinLength = wcslen(record->texts[index]);
    state.joinCapacity = state.joinLength;
  }
  size_t addLength = wcslen(add);
  size_t needed = state.joinLength + addLength;
  wchar_t*& text = record->texts[index];
  if (needed > state.joinCapacity) {
    size_t capacity = state.joinCapacity * 2 > needed ? state.joinCapacity * 2 : needed;
    wchar_t* grown = static_cast<wchar_t*>(realloc(text, (capacity + 1) * sizeof(wchar_t)));
    if (!grown) return false;
    text = grown;
    state.joinCapacity = capacity;
  }
  memcpy(text + state.joinLength, add, (addLength + 1) * sizeof(wchar_t));
  state.joinLength = needed;
  return true;
}

// Adds the pending text run, ending at end, to node. false (code set) to stop.
static bool AddParsedText(XmlParseState& state, XmlNodeRecord* node, const wchar_t* end) {
  const wchar_t* begin = state.runStart;
  if (!begin) return true;
  state.runStart = NULL;
  if (g_XmlOptions.TrimWhiteSpace) {
    while (begin < end && IsXmlBlank(*begin)) ++begin;
    while (end > begin && IsXmlBlank(end[-1])) --end;
  }
  if (begin >= end) return true;
  bool failed = false;
  wchar_t* text = DecodeXmlEntities(begin, size_t(end - begin), &failed);
  if (!text) {
    state.errorCode = failed ? XmlErrorUnknownEntity : XmlErrorOutOfMemory;
    return false;
  }
  int total = XmlItemCount(node);
  if (g_XmlOptions.JoinTextAroundComments && total >= 2 &&
      XmlOrderKind(node->order[total - 1]) == XmlItemClear &&
      XmlOrderKind(node->order[total - 2]) == XmlItemText) {
    int clearIndex = XmlOrderIndex(node->order[total - 1]);
    const wchar_t* openTag = node->clears[clearIndex].openTag;
    if (openTag && wcscmp(openTag, ClearTagTable[CommentTag].open) == 0) {
      free(node->clears[clearIndex].value);
      XmlRemoveItem(node, XmlItemClear, clearIndex);
      bool joined = JoinText(state, node, XmlOrderIndex(node->order[total - 2]), text);
      free(text);
      if (!joined) state.errorCode = XmlErrorOutOfMemory;
      return joined;
    }
  }
  if (!XmlAddTextRecord(node, text, -1, ParserGrowthStep)) {
    state.errorCode = XmlErrorOutOfMemory;
    return false;
  }
  return true;
}

// Reads a clear item after its opener into node. false (code set) to stop.
static bool ParseClearTag(XmlParseState& state, XmlNodeRecord* node, int tag) {
  const wchar_t* begin = state.text + state.position;
  const wchar_t* close = NULL;
  const wchar_t* closeText = ClearTagTable[tag].close;
  if (tag == DoctypeTag) {
    const wchar_t* q = begin;
    while (*q && *q != L'>' && *q != L'<') ++q;
    if (*q == L'>') {
      close = q;
    } else if (*q == L'<') {  // an internal subset
      closeText = XmlDoctypeSubsetClose;
      close = wcsstr(begin, closeText);
    }
  } else {
    close = wcsstr(begin, closeText);
  }
  if (!close) {
    state.errorCode = XmlErrorUnmatchedClearTagEnd;
    return false;
  }
  wchar_t* value = XmlCopySpan(begin, size_t(close - begin));
  if (!value || !XmlAddClearRecord(node, value, ClearTagTable[tag].open, closeText, -1,
                                   ParserGrowthStep)) {
    state.errorCode = XmlErrorOutOfMemory;
    return false;
  }
  state.position = size_t(close - state.text) + wcslen(closeText);
  return true;
}

static bool AddParsedAttribute(XmlParseState& state, XmlNodeRecord* node, const wchar_t* name,
                               size_t nameLength, wchar_t* value) {
  wchar_t* nameCopy = XmlCopySpan(name, nameLength);
  if (!nameCopy) {
    free(value);
  } else if (XmlAddAttributeRecord(node, nameCopy, value, ParserGrowthStep)) {
    return true;
  }
  state.errorCode = XmlErrorOutOfMemory;
  return false;
}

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
static void LendArrays(XmlParseState& state, XmlNodeRecord* node, int depth) {
  if (depth >= state.scratchCount) {
    int count = depth + 16;
    void* grown = realloc(state.scratch, size_t(count) * sizeof(XmlScratchArrays));
    if (!grown) return;  // the element grows blocks of its own
    state.scratch = static_cast<XmlScratchArrays*>(grown);
    memset(state.scratch + state.scratchCount, 0,
           size_t(count - state.scratchCount) * sizeof(XmlScratchArrays));
    state.scratchCount = count;
  }
  XmlScratchArrays& slot = state.scratch[depth];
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
static void FinishArrays(XmlParseState& state, XmlNodeRecord* node, int depth) {
  if (depth <= 0 || depth >= state.scratchCount) {
    XmlCutArrays(node);
    return;
  }
  XmlScratchArrays& slot = state.scratch[depth];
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

static void FreeScratch(XmlParseState& state) {
  for (int i = 0; i < state.scratchCount; ++i) {
    XmlScratchArrays& slot = state.scratch[i];
    free(slot.children);
    free(slot.texts);
    free(slot.clears);
    free(slot.attributes);
    free(slot.order);
  }
  free(state.scratch);
  state.scratch = NULL;
  state.scratchCount = 0;
}

enum StartTagState { NoNamePending, NamePending, ValueExpected };

// Parses from the nameless root (first call: no start tag) to the end of the text or the
// first stop. Returns false when the parse stopped (code in state), true when the root
// ended on a stray end tag.
static bool ParseElement(XmlNodeRecord* root, XmlParseState& state) {
  XmlNodeRecord* node = root;
  bool inStartTag = !state.firstCall;
  if (state.firstCall) state.runStart = state.text + state.position;  // text before any tag
  state.firstCall = false;
  StartTagState tagState = NoNamePending;
  const wchar_t* pendingName = NULL;
  size_t pendingNameLength = 0;
  XmlToken token;
  for (;;) {
    GetNextXmlToken(state, token);
    if (token.kind == XmlTokenEnd) {
      if (!node->isDeclaration && node != root) {
        state.errorCode = XmlWarningUnmatchedEndTag;
        state.warningPosition = state.position;
      }
      AddParsedText(state, node, token.start);
      int depth = state.depth;
      for (XmlNodeRecord* open = node; open; open = open->parent, --depth)
        FinishArrays(state, open, depth);
      return false;
    }
    bool ended = false;
    if (inStartTag) {
      switch (tagState) {
        case NoNamePending:
          if (token.kind == XmlTokenText) {
            pendingName = token.start;
            pendingNameLength = token.length;
            tagState = NamePending;
          } else if (token.kind == XmlTokenClose || token.kind == XmlTokenCloseEmpty) {
            state.runStart = state.text + state.position;
            if (token.kind == XmlTokenClose)
              inStartTag = false;
            else
              ended = true;
          } else {
            state.errorCode = XmlErrorUnexpectedToken;
            return false;
          }
          break;
        case NamePending:
          if (token.kind == XmlTokenText) {
            if (!AddParsedAttribute(state, node, pendingName, pendingNameLength, NULL))
              return false;
            pendingName = token.start;
            pendingNameLength = token.length;
          } else if (token.kind == XmlTokenEquals) {
            tagState = ValueExpected;
          } else if (token.kind == XmlTokenClose || token.kind == XmlTokenCloseEmpty) {
            state.runStart = state.text + state.position;
            bool closesEmpty = token.kind == XmlTokenCloseEmpty;
            if (node->isDeclaration) {
              if (pendingName[pendingNameLength - 1] == L'?') --pendingNameLength;
              // Only a top-level declaration holds what follows it.
              if (node->parent && node->parent->parent) closesEmpty = true;
            }
            if (pendingNameLength > 0 &&
                !AddParsedAttribute(state, node, pendingName, pendingNameLength, NULL))
              return false;
            tagState = NoNamePending;
            if (closesEmpty)
              ended = true;
            else
              inStartTag = false;
          } else {
            state.errorCode = XmlErrorUnexpectedToken;
            return false;
          }
          break;
        case ValueExpected:
          if (token.kind == XmlTokenText || token.kind == XmlTokenQuoted) {
            const wchar_t* value = token.start;
            size_t valueLength = token.length;
            if (token.kind == XmlTokenQuoted) {
              ++value;
              valueLength -= 2;
            } else if (node->isDeclaration && value[valueLength - 1] == L'?') {
              --valueLength;
            }
            bool failed = false;
            wchar_t* decoded = DecodeXmlEntities(value, valueLength, &failed);
            if (!decoded) {
              state.errorCode = failed ? XmlErrorUnknownEntity : XmlErrorOutOfMemory;
              return false;
            }
            if (!AddParsedAttribute(state, node, pendingName, pendingNameLength, decoded))
              return false;
            tagState = NoNamePending;
          } else {
            state.errorCode = XmlErrorUnexpectedToken;
            return false;
          }
          break;
      }
    } else {
      switch (token.kind) {
        case XmlTokenOpen:
        case XmlTokenOpenDecl: {
          if (!AddParsedText(state, node, token.start)) return false;
          bool isDeclaration = token.kind == XmlTokenOpenDecl;
          GetNextXmlToken(state, token);
          if (token.kind != XmlTokenText) {
            state.errorCode = XmlErrorMissingStartTagName;
            return false;
          }
          if (state.depth >= XmlMaxNestingDepth) {
            state.errorCode = XmlErrorNestingTooDeep;
            return false;
          }
          wchar_t* name = XmlCopySpan(token.start, token.length);
          XmlNodeRecord* child =
              name ? XmlAddChildRecord(node, name, isDeclaration, -1, ParserGrowthStep) : NULL;
          if (!child) {
            state.errorCode = XmlErrorOutOfMemory;
            return false;
          }
          node = child;
          ++state.depth;
          LendArrays(state, node, state.depth);
          inStartTag = true;
          tagState = NoNamePending;
          break;
        }
        case XmlTokenClearOpen:
          if (!AddParsedText(state, node, token.start) ||
              !ParseClearTag(state, node, token.clearTag))
            return false;
          state.runStart = state.text + state.position;
          break;
        case XmlTokenOpenEnd: {
          if (!AddParsedText(state, node, token.start)) return false;
          XmlToken name;
          GetNextXmlToken(state, name);
          if (name.kind == XmlTokenText) GetNextXmlToken(state, token);
          if (name.kind != XmlTokenText || token.kind != XmlTokenClose) {
            state.errorCode = XmlErrorMissingEndTagName;
            return false;
          }
          state.runStart = state.text + state.position;
          if (TagNameDiffers(node->name, name.start)) {
            state.errorCode = XmlWarningUnmatchedEndTag;
            state.warningPosition = state.position;
            state.pendingEndTag = name.start;
            state.pendingEndTagLength = name.length;
          }
          ended = true;
          break;
        }
        default:  // text, quoted text, ">", "=" and "/>" belong to the text run
          break;
      }
    }
    if (!ended) continue;
    // The node is done; an unmatched end tag it left closes its ancestors up to the one it
    // names, or fails at the top.
    for (;;) {
      FinishArrays(state, node, state.depth);
      if (node == root) return true;
      node = node->parent;
      --state.depth;
      if (!state.pendingEndTagLength) break;
      if (node == root) {
        state.errorCode = XmlErrorUnmatchedEndTag;
        return false;
      }
      if (!TagNameDiffers(node->name, state.pendingEndTag)) state.pendingEndTagLength = 0;
    }
    inStartTag = false;
  }
}

// Line and column (from 1) of a position: LF starts a line, every other character counts.
static void CountLineAndColumn(const wchar_t* text, size_t position, int& line, int& column) {
  size_t lines = 1;
  size_t columns = 1;
  for (size_t i = 0; i < position; ++i) {
    if (text[i] == L'\n') {
      ++lines;
      columns = 1;
    } else {
      ++columns;
    }
  }
  line = lines > size_t(INT_MAX) ? INT_MAX : int(lines);
  column = columns > size_t(INT_MAX) ? INT_MAX : int(columns);
}

// The element named firstTag: the node itself, or the first such child, looking into the
// children of declarations on the way.
static XmlNodeRecord* FindFirstTag(XmlNodeRecord* node, const wchar_t* firstTag) {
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

CXmlNode CXmlNode::ParseText(const wchar_t* text, const wchar_t* firstTag,
                             XmlParseResult* result) {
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

  XmlParseState state;
  memset(&state, 0, sizeof(state));
  state.text = text;
  state.firstCall = true;
  ParseElement(root, state);
  FinishJoin(state);
  FreeScratch(state);  // elements left open by a stop own the blocks they were lent
  XmlCutArrays(root);

  int code = state.errorCode;
  bool noPosition = false;
  CXmlNode found;
  if (root->childCount == 0) code = XmlWarningNoXmlTag;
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
        code = XmlErrorFirstTagNotFound;
        noPosition = true;
      }
    }
  }
  rootHandle.Release();  // a found child stays as a top-level node

  if (result) {
    result->errorCode = code;
    if (code != XmlErrorNone) {
      if (noPosition) {
        result->line = 0;
        result->column = 0;
      } else {
        size_t position =
            code == XmlWarningUnmatchedEndTag ? state.warningPosition : state.position;
        CountLineAndColumn(text, position, result->line, result->column);
      }
    }
  }
  return found;
}
