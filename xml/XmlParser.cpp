// The parser: one forgiving pass over the text, without validation, that hands its items to
// a sink (XmlParseSink.h). Open elements are kept on an explicit stack, so no call nests per
// element; depth is limited only by the guard XmlMaxNestingDepth.
#include "xml/XmlParser.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/CaseFold.h"
#include "xml/XmlParseSink.h"

const XmlClearTag ClearTagTable[ClearTagCount] = {
    {L"<![CDATA[", 9, L"]]>"}, {L"<!DOCTYPE", 9, L">"},        {L"<!--", 4, L"-->"},
    {L"<PRE>", 5, L"</PRE>"},  {L"<Script>", 8, L"</Script>"},
};
const wchar_t* const XmlDoctypeSubsetClose = L"]>";

const XmlEntity XmlEntityTable[XmlEntityCount] = {
    {L"&amp;", 5, L'&'},  {L"&lt;", 4, L'<'},    {L"&gt;", 4, L'>'},
    {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

static const int DoctypeTag = 1;
static const int CommentTag = 2;

static inline bool IsXmlBlank(wchar_t c) {
  return c == L'\n' || c == L' ' || c == L'\t' || c == L'\r';
}

// The characters up to ">" that end a text token ("/" only before ">").
static inline bool IsTextStop(wchar_t c) {
  static const unsigned long long stops = (1ull << 0) | (1ull << L'\t') | (1ull << L'\n') |
                                          (1ull << L'\r') | (1ull << L' ') | (1ull << L'/') |
                                          (1ull << L'<') | (1ull << L'=') | (1ull << L'>');
  return c < 64 && ((stops >> c) & 1) != 0;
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
  // Every opener of a raw item starts with "<!", "<P" or "<S".
  if (c == L'<' && (text[p + 1] == L'!' || text[p + 1] == L'P' || text[p + 1] == L'S')) {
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
    token.kind = text[p + 1] == L'/'   ? XmlTokenOpenEnd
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
    if (d > L'>' || !IsTextStop(d)) continue;
    if (d != L'/' || text[q + 1] == L'>') break;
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

size_t DecodeXmlSpan(const wchar_t* start, size_t length, wchar_t* out, bool* failed) {
  *failed = false;
  size_t o = 0;
  size_t i = 0;
  while (i < length) {
    // Plain characters up to the next reference go over in one copy.
    const wchar_t* amp = wmemchr(start + i, L'&', length - i);
    size_t run = amp ? size_t(amp - (start + i)) : length - i;
    memcpy(out + o, start + i, run * sizeof(wchar_t));
    o += run;
    i += run;
    if (i >= length) break;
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
      if (value > 0xFFFF) {  // a pair comes from at least 8 characters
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
  if (i < length) *failed = true;
  return o;
}

bool TagNameDiffers(const wchar_t* elementName, size_t nameLength, const wchar_t* tagText) {
  if (!elementName || nameLength == 0) return true;
  for (size_t k = 0; k < nameLength; ++k)
    if (tagText[k] != elementName[k] && FoldLowerAZ(tagText[k]) != FoldLowerAZ(elementName[k]))
      return true;
  wchar_t next = tagText[nameLength];
  return !(IsXmlBlank(next) || next == L'/' || next == L'<' || next == L'>' || next == L'=');
}

// ---- Handing items to the sink

static bool SinkFailed(XmlParseState& state) {
  state.errorCode = XmlErrorOutOfMemory;
  return false;
}

// Hands over a comment held back after a text: no text followed it.
static bool ReleaseHeldComment(XmlParseState& state) {
  if (!state.heldComment) return true;
  const wchar_t* value = state.heldComment;
  state.heldComment = nullptr;
  state.lastIsText = false;
  if (!state.sink->AddClear(value, state.heldCommentLength, ClearTagTable[CommentTag].open,
                            ClearTagTable[CommentTag].close))
    return SinkFailed(state);
  return true;
}

// Decodes the span, into the parser's buffer when it holds a reference; nullptr (code set) to
// stop.
static const wchar_t* DecodeText(XmlParseState& state, const wchar_t* start, size_t length,
                                 size_t& decodedLength) {
  decodedLength = length;
  if (!wmemchr(start, L'&', length)) return start;
  if (length > state.bufferCapacity) {
    size_t capacity = state.bufferCapacity * 2 > length ? state.bufferCapacity * 2 : length;
    if (capacity >= SIZE_MAX / sizeof(wchar_t)) capacity = length;
    if (length >= SIZE_MAX / sizeof(wchar_t)) {
      state.errorCode = XmlErrorOutOfMemory;
      return nullptr;
    }
    wchar_t* grown = static_cast<wchar_t*>(malloc(capacity * sizeof(wchar_t)));
    if (!grown) {
      state.errorCode = XmlErrorOutOfMemory;
      return nullptr;
    }
    free(state.buffer);
    state.buffer = grown;
    state.bufferCapacity = capacity;
  }
  bool failed = false;
  decodedLength = DecodeXmlSpan(start, length, state.buffer, &failed);
  if (failed) {
    state.errorCode = XmlErrorUnknownEntity;
    return nullptr;
  }
  return state.buffer;
}

// Adds the pending text run, ending at end, to the current element. false (code set) to
// stop. A text right after a comment that follows a text is joined to that text when the
// options say so, and the comment is dropped.
static bool AddParsedText(XmlParseState& state, const wchar_t* end) {
  const wchar_t* begin = state.runStart;
  if (!begin) return true;
  state.runStart = nullptr;
  if (g_XmlOptions.TrimWhiteSpace) {
    while (begin < end && IsXmlBlank(*begin)) ++begin;
    while (end > begin && IsXmlBlank(end[-1])) --end;
  }
  if (begin >= end) return true;
  size_t length = 0;
  const wchar_t* text = DecodeText(state, begin, size_t(end - begin), length);
  if (!text) return false;
  bool join = false;
  if (state.heldComment) {
    join = g_XmlOptions.JoinTextAroundComments;
    if (join) state.heldComment = nullptr;
    else if (!ReleaseHeldComment(state)) return false;
  }
  if (!state.sink->AddText(text, length, join)) return SinkFailed(state);
  state.lastIsText = true;
  return true;
}

static bool AddParsedClear(XmlParseState& state, const wchar_t* value, size_t length, int tag,
                           const wchar_t* closeText) {
  if (!ReleaseHeldComment(state)) return false;
  if (tag == CommentTag && state.lastIsText && g_XmlOptions.JoinTextAroundComments) {
    state.heldComment = value;
    state.heldCommentLength = length;
    return true;
  }
  if (!state.sink->AddClear(value, length, ClearTagTable[tag].open, closeText))
    return SinkFailed(state);
  state.lastIsText = false;
  return true;
}

// Reads a clear item after its opener. false (code set) to stop.
static bool ParseClearTag(XmlParseState& state, int tag) {
  const wchar_t* begin = state.text + state.position;
  const wchar_t* close = nullptr;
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
  if (!AddParsedClear(state, begin, size_t(close - begin), tag, closeText)) return false;
  state.position = size_t(close - state.text) + wcslen(closeText);
  return true;
}

static bool AddParsedAttribute(XmlParseState& state, const wchar_t* name, size_t nameLength,
                               const wchar_t* value, size_t valueLength) {
  if (!state.sink->AddAttribute(name, nameLength, value, valueLength)) return SinkFailed(state);
  return true;
}

static bool OpenParsedElement(XmlParseState& state, const wchar_t* name, size_t nameLength,
                              bool isDeclaration) {
  if (!ReleaseHeldComment(state)) return false;
  if (state.depth + 1 >= state.openCapacity) {
    int capacity = state.openCapacity ? state.openCapacity * 2 : 64;
    void* grown = realloc(state.open, size_t(capacity) * sizeof(XmlOpenElement));
    if (!grown) return SinkFailed(state);
    state.open = static_cast<XmlOpenElement*>(grown);
    state.openCapacity = capacity;
  }
  if (!state.sink->OpenElement(name, nameLength, isDeclaration)) return SinkFailed(state);
  if (state.depth == 0) ++state.rootChildren;
  XmlOpenElement& element = state.open[++state.depth];
  element.name = name;
  element.nameLength = nameLength;
  element.isDeclaration = isDeclaration;
  state.lastIsText = false;
  return true;
}

static bool CloseParsedElement(XmlParseState& state) {
  if (!ReleaseHeldComment(state)) return false;
  if (!state.sink->CloseElement()) return SinkFailed(state);
  --state.depth;
  state.lastIsText = false;  // the parent's last item is the element just closed
  return true;
}

enum StartTagState { NoNamePending, NamePending, ValueExpected };

// The start tag being read: whether the parse is inside one, where in its grammar, and the
// attribute name read last.
struct XmlStartTag {
  bool open;
  StartTagState state;
  const wchar_t* pendingName;
  size_t pendingNameLength;
};

// What one token did: the parse goes on, the current element ended, or the parse stops
// (code set, or the end reached).
enum XmlStep { XmlStepGoOn, XmlStepElementEnded, XmlStepStop };

static XmlStep UnexpectedToken(XmlParseState& state) {
  state.errorCode = XmlErrorUnexpectedToken;
  return XmlStepStop;
}

// The end of the text: the pending text is added and every open element closed; one left
// open (but a declaration, which holds what follows it) is a warning.
static void ParseTextEnd(XmlParseState& state, const XmlToken& token) {
  const XmlOpenElement& current = state.open[state.depth];
  if (!current.isDeclaration && state.depth > 0) {
    state.errorCode = XmlWarningUnmatchedEndTag;
    state.warningPosition = state.position;
  }
  AddParsedText(state, token.start);
  ReleaseHeldComment(state);
  while (state.depth > 0)
    if (!CloseParsedElement(state)) return;
}

// In a start tag after its name or a whole attribute: an attribute name, ">" or "/>".
static XmlStep ParseTagItem(XmlParseState& state, XmlStartTag& tag, const XmlToken& token) {
  if (token.kind == XmlTokenText) {
    tag.pendingName = token.start;
    tag.pendingNameLength = token.length;
    tag.state = NamePending;
    return XmlStepGoOn;
  }
  if (token.kind != XmlTokenClose && token.kind != XmlTokenCloseEmpty)
    return UnexpectedToken(state);
  state.runStart = state.text + state.position;
  if (token.kind == XmlTokenCloseEmpty) return XmlStepElementEnded;
  tag.open = false;
  return XmlStepGoOn;
}

// In a start tag after an attribute name: "=", another name (the first is an attribute
// without value), ">" or "/>".
static XmlStep ParseAfterAttributeName(XmlParseState& state, XmlStartTag& tag,
                                       const XmlToken& token) {
  if (token.kind == XmlTokenText) {
    if (!AddParsedAttribute(state, tag.pendingName, tag.pendingNameLength, nullptr, 0))
      return XmlStepStop;
    tag.pendingName = token.start;
    tag.pendingNameLength = token.length;
    return XmlStepGoOn;
  }
  if (token.kind == XmlTokenEquals) {
    tag.state = ValueExpected;
    return XmlStepGoOn;
  }
  if (token.kind != XmlTokenClose && token.kind != XmlTokenCloseEmpty)
    return UnexpectedToken(state);
  state.runStart = state.text + state.position;
  bool closesEmpty = token.kind == XmlTokenCloseEmpty;
  if (state.open[state.depth].isDeclaration) {
    if (tag.pendingName[tag.pendingNameLength - 1] == L'?') --tag.pendingNameLength;
    // Only a top-level declaration holds what follows it.
    if (state.depth >= 2) closesEmpty = true;
  }
  if (tag.pendingNameLength > 0 &&
      !AddParsedAttribute(state, tag.pendingName, tag.pendingNameLength, nullptr, 0))
    return XmlStepStop;
  tag.state = NoNamePending;
  if (closesEmpty) return XmlStepElementEnded;
  tag.open = false;
  return XmlStepGoOn;
}

// In a start tag after "=": the value, quoted or not (a declaration's last one may end
// with its "?").
static XmlStep ParseAttributeValue(XmlParseState& state, XmlStartTag& tag, const XmlToken& token) {
  if (token.kind != XmlTokenText && token.kind != XmlTokenQuoted) return UnexpectedToken(state);
  const wchar_t* value = token.start;
  size_t valueLength = token.length;
  if (token.kind == XmlTokenQuoted) {
    ++value;
    valueLength -= 2;
  } else if (state.open[state.depth].isDeclaration && value[valueLength - 1] == L'?') {
    --valueLength;
  }
  size_t decodedLength = 0;
  const wchar_t* decoded = DecodeText(state, value, valueLength, decodedLength);
  if (!decoded ||
      !AddParsedAttribute(state, tag.pendingName, tag.pendingNameLength, decoded, decodedLength))
    return XmlStepStop;
  tag.state = NoNamePending;
  return XmlStepGoOn;
}

// "<" or "<?" and the element's name: the element opens and its start tag is read next.
static XmlStep ParseElementStart(XmlParseState& state, XmlStartTag& tag, XmlToken& token) {
  if (!AddParsedText(state, token.start)) return XmlStepStop;
  bool isDeclaration = token.kind == XmlTokenOpenDecl;
  GetNextXmlToken(state, token);
  if (token.kind != XmlTokenText) {
    state.errorCode = XmlErrorMissingStartTagName;
    return XmlStepStop;
  }
  if (state.depth >= XmlMaxNestingDepth) {
    state.errorCode = XmlErrorNestingTooDeep;
    return XmlStepStop;
  }
  if (!OpenParsedElement(state, token.start, token.length, isDeclaration)) return XmlStepStop;
  tag.open = true;
  tag.state = NoNamePending;
  return XmlStepGoOn;
}

// A clear item (CDATA, DOCTYPE, comment, ...) from its opener to its close.
static XmlStep ParseClearItem(XmlParseState& state, const XmlToken& token) {
  if (!AddParsedText(state, token.start) || !ParseClearTag(state, token.clearTag))
    return XmlStepStop;
  state.runStart = state.text + state.position;
  return XmlStepGoOn;
}

// "</", a name and ">": the current element ends; a name that is not its own is remembered
// (with a warning) for the closing of its ancestors.
static XmlStep ParseEndTag(XmlParseState& state, XmlToken& token) {
  if (!AddParsedText(state, token.start)) return XmlStepStop;
  XmlToken name;
  GetNextXmlToken(state, name);
  if (name.kind == XmlTokenText) GetNextXmlToken(state, token);
  if (name.kind != XmlTokenText || token.kind != XmlTokenClose) {
    state.errorCode = XmlErrorMissingEndTagName;
    return XmlStepStop;
  }
  state.runStart = state.text + state.position;
  const XmlOpenElement& current = state.open[state.depth];
  if (TagNameDiffers(current.name, current.nameLength, name.start)) {
    state.errorCode = XmlWarningUnmatchedEndTag;
    state.warningPosition = state.position;
    state.pendingEndTag = name.start;
    state.pendingEndTagLength = name.length;
  }
  return XmlStepElementEnded;
}

static XmlStep ParseInsideTag(XmlParseState& state, XmlStartTag& tag, const XmlToken& token) {
  switch (tag.state) {
    case NoNamePending: return ParseTagItem(state, tag, token);
    case NamePending: return ParseAfterAttributeName(state, tag, token);
    case ValueExpected: return ParseAttributeValue(state, tag, token);
  }
  return UnexpectedToken(state);
}

static XmlStep ParseOutsideTag(XmlParseState& state, XmlStartTag& tag, XmlToken& token) {
  switch (token.kind) {
    case XmlTokenOpen:
    case XmlTokenOpenDecl: return ParseElementStart(state, tag, token);
    case XmlTokenClearOpen: return ParseClearItem(state, token);
    case XmlTokenOpenEnd: return ParseEndTag(state, token);
    default: return XmlStepGoOn;  // text, quoted text, ">", "=" and "/>" belong to the text run
  }
}

// The element is done; an unmatched end tag it left closes its ancestors up to the one it
// names, or fails at the top. A stray end tag at the root ends the parse. false to stop.
static bool CloseEndedElement(XmlParseState& state) {
  for (;;) {
    if (state.depth == 0) {
      ReleaseHeldComment(state);
      return false;
    }
    if (!CloseParsedElement(state)) return false;
    if (!state.pendingEndTagLength) return true;
    if (state.depth == 0) {
      state.errorCode = XmlErrorUnmatchedEndTag;
      return false;
    }
    const XmlOpenElement& current = state.open[state.depth];
    if (!TagNameDiffers(current.name, current.nameLength, state.pendingEndTag))
      state.pendingEndTagLength = 0;
  }
}

// Parses from the nameless root to the end of the text or the first stop; the code is left
// in state.
static void ParseItems(XmlParseState& state) {
  state.runStart = state.text;  // text before any tag
  XmlStartTag tag = {false, NoNamePending, nullptr, 0};
  XmlToken token;
  for (;;) {
    if (!tag.open) {
      // Outside tags only a token at "<" (or the end) matters, and no token reaches past a
      // "<": go straight to the next one.
      const wchar_t* text = state.text;
      size_t p = state.position;
      while (text[p] && text[p] != L'<') ++p;
      state.position = p;
    }
    GetNextXmlToken(state, token);
    if (token.kind == XmlTokenEnd) {
      ParseTextEnd(state, token);
      return;
    }
    const XmlStep step =
        tag.open ? ParseInsideTag(state, tag, token) : ParseOutsideTag(state, tag, token);
    if (step == XmlStepStop) return;
    if (step == XmlStepElementEnded) {
      if (!CloseEndedElement(state)) return;
      tag.open = false;
    }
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

int ParseXmlToSink(const wchar_t* text, IXmlParseSink& sink, XmlParseResult* result) {
  if (!text) {
    if (result) {
      result->errorCode = XmlErrorNoElements;
      result->line = 0;
      result->column = 0;
    }
    return XmlErrorNoElements;
  }
  XmlParseState state;
  memset(&state, 0, sizeof(state));
  state.text = text;
  state.sink = &sink;
  XmlOpenElement root = {nullptr, 0, false};
  state.open = static_cast<XmlOpenElement*>(malloc(64 * sizeof(XmlOpenElement)));
  if (state.open) {
    state.openCapacity = 64;
    state.open[0] = root;
    ParseItems(state);
  } else {
    state.errorCode = XmlErrorOutOfMemory;
  }
  // A stop at the root (before any element) leaves the root's items as the result.
  if (state.depth == 0) ReleaseHeldComment(state);
  free(state.open);
  free(state.buffer);

  int code = state.errorCode;
  if (state.rootChildren == 0) code = XmlWarningNoXmlTag;
  if (result) {
    result->errorCode = code;
    if (code != XmlErrorNone) {
      size_t position = code == XmlWarningUnmatchedEndTag ? state.warningPosition : state.position;
      CountLineAndColumn(text, position, result->line, result->column);
    }
  }
  return code;
}
