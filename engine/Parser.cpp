#include "engine/Parser.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "engine/TextUtils.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// One content being parsed: the root, or a content value whose "(" is still open. The
// stack of these replaces recursion, so the nesting depth costs heap, not machine stack.
struct Frame {
  CParsePart* content;  // receives the literals and calls
  size_t open;          // offset of the "(" (0 for the root)
  size_t scriptOpen;    // offset of the "<#" or "(" that opened the current script
  CParsePart* call;     // the call whose arguments are being read
};

// Where the single forward pass stands.
enum State {
  InContent,       // `token` ended the previous stretch; literal or script mode follows
  InStatement,     // a statement starts at `pos`
  InArguments,     // the current call's next argument (or its terminator) starts at `pos`
  AfterStatement,  // `token` ended a statement
};

}  // namespace

struct CParser::CWalk {
  std::vector<Frame> frames;  // the innermost content last
  ParseToken token;
  size_t pos;
  State state;
  CErrorText error;
};

CParser::CParser() : m_Length(0), m_CursorOffset(0), m_CursorLineStart(0), m_CursorLine(1) {}

CParser::~CParser() {}

CErrorText CParser::Parse(std::wstring text, const std::wstring& context) {
  m_Root.Release();
  m_Root = CParsePartHandle(new CParsePart(PartRoot));
  m_Text.swap(text);
  m_Length = m_Text.size();
  m_Context = context;
  m_CursorOffset = m_CursorLineStart = 0;
  m_CursorLine = 1;
  std::vector<size_t>().swap(m_LineStarts);
  return ParseText();
}

// CR LF ends one line, a CR or an LF alone ends one too; a line's terminating characters
// belong to it.
void CParser::BuildLineIndex() const {
  const wchar_t* text = m_Text.data();
  size_t start = 0;
  for (;;) {
    m_LineStarts.push_back(start);
    size_t end = start;
    while (end < m_Length && text[end] != L'\r' && text[end] != L'\n') ++end;
    if (end + 1 < m_Length && text[end] == L'\r' && text[end + 1] == L'\n') ++end;
    if (end >= m_Length) break;
    start = end + 1;
  }
  m_LineStarts.shrink_to_fit();
}

SourcePosition CParser::GetPosition(size_t offset) const {
  SourcePosition position(static_cast<uint32_t>(offset), 0, 0, m_Context);
  if (offset > m_Length) return position;
  if (offset >= m_CursorOffset) {
    // Line breaks between the cursor and the offset; the LF of a CR LF starts the line.
    const wchar_t* text = m_Text.data();
    for (size_t i = m_CursorOffset; i < offset; ++i) {
      const wchar_t c = text[i];
      if (c == L'\n' || (c == L'\r' && (i + 1 >= m_Length || text[i + 1] != L'\n'))) {
        ++m_CursorLine;
        m_CursorLineStart = i + 1;
      }
    }
    m_CursorOffset = offset;
    position.line = m_CursorLine;
    position.column = static_cast<int32_t>(offset - m_CursorLineStart + 1);
    return position;
  }
  if (m_LineStarts.empty()) BuildLineIndex();
  const size_t line = size_t(std::upper_bound(m_LineStarts.begin(), m_LineStarts.end(), offset) -
                             m_LineStarts.begin()) -
                      1;
  position.line = static_cast<int32_t>(line + 1);
  position.column = static_cast<int32_t>(offset - m_LineStarts[line] + 1);
  return position;
}

CParsePart* CParser::AddPart(CParsePart* parent, uint32_t type, size_t offset) {
  CParsePartHandle handle(new CParsePart(type));
  CParsePart* part = handle.Get();
  part->position = GetPosition(offset);
  parent->children.push_back(std::move(handle));
  return part;
}

void CParser::Fail(CErrorText& error, unsigned id, const wchar_t* defaultText,
                   size_t offset) const {
  FormatError(error, CText(id, defaultText).GetString(), GetPosition(offset));
}

size_t CParser::SkipBlanksAndComments(size_t pos) const {
  const wchar_t* text = m_Text.data();
  for (;;) {
    while (pos < m_Length && IsBlank(text[pos])) ++pos;
    if (pos >= m_Length || text[pos] != L'{') return pos;
    // A comment: braces nest, a doubled brace is text; unclosed, it runs to the end.
    ++pos;
    size_t depth = 1;
    while (pos < m_Length && depth > 0) {
      wchar_t c = text[pos++];
      if (c == L'{') {
        if (pos < m_Length && text[pos] == L'{') ++pos;
        else ++depth;
      } else if (c == L'}') {
        if (pos < m_Length && text[pos] == L'}') ++pos;
        else --depth;
      }
    }
  }
}

bool CParser::TestTerminator(size_t pos, ParseToken& token) const {
  if (pos >= m_Length) {
    token = ParseToken{ParseToken::End, m_Length, m_Length};
    return true;
  }
  wchar_t c = m_Text[pos];
  if (c == L'#' && pos + 1 < m_Length && m_Text[pos + 1] == L'>') {
    token = ParseToken{ParseToken::Close, pos, pos + 2};
    return true;
  }
  if (c == L';') {
    token = ParseToken{ParseToken::Separator, pos, pos + 1};
    return true;
  }
  if (c == L')') {
    token = ParseToken{ParseToken::Continue, pos, pos + 1};
    return true;
  }
  return false;
}

size_t CParser::ScanName(size_t pos) const {
  while (pos < m_Length && IsNameChar(m_Text[pos])) ++pos;
  return pos;
}

// Name characters, "." after a name character, "#" after a ".".
size_t CParser::ScanQualifier(size_t pos) const {
  const wchar_t* text = m_Text.data();
  const size_t start = pos;
  while (pos < m_Length) {
    wchar_t c = text[pos];
    bool accepted = IsNameChar(c) || (c == L'.' && pos > start && IsNameChar(text[pos - 1])) ||
                    (c == L'#' && pos > start && text[pos - 1] == L'.');
    if (!accepted) break;
    ++pos;
  }
  return pos;
}

// The first occurrence at or after `pos` that the same delimiter does not directly follow
// (a doubled delimiter is skipped whole); the text length when there is none.
size_t CParser::FindUndoubled(const wchar_t* delimiter, size_t delimiterLength, size_t pos) const {
  const wchar_t* text = m_Text.data();
  for (;;) {
    size_t found = m_Text.find(delimiter, pos, delimiterLength);
    if (found == std::wstring::npos) return m_Length;
    size_t next = found + delimiterLength;
    if (next + delimiterLength <= m_Length &&
        std::wmemcmp(text + next, delimiter, delimiterLength) == 0) {
      pos = next + delimiterLength;
      continue;
    }
    return found;
  }
}

CErrorText CParser::ParseText() {
  CWalk walk{{Frame{m_Root.Get(), 0, 0, nullptr}},
             ParseToken{ParseToken::Start, 0, 0},
             0,
             InContent,
             CErrorText()};
  for (bool going = true; going;) {
    switch (walk.state) {
      case InContent: going = ParseContent(walk); break;
      case InStatement: going = ParseStatement(walk); break;
      case InArguments: going = ParseArgument(walk); break;
      case AfterStatement: going = EndStatement(walk); break;
    }
  }
  return walk.error;
}

// After a token that ended a stretch: literal mode after the start or "#>", script mode
// after "<#", ";" or "(", and the end of the content after anything else.
bool CParser::ParseContent(CWalk& walk) {
  const ParseToken& token = walk.token;
  if (token.end < m_Length) {
    if (token.kind == ParseToken::Start || token.kind == ParseToken::Close)
      return ParseLiteral(walk);
    if (token.kind == ParseToken::Open || token.kind == ParseToken::Separator ||
        token.kind == ParseToken::Content) {
      walk.frames.back().scriptOpen = token.start;
      walk.pos = token.end;
      walk.state = InStatement;
      return true;
    }
  } else if (token.kind == ParseToken::Open) {
    // "<#" as the last two characters: a script that is never closed.
    Fail(walk.error, 40119, L"Script not closed before end of template", token.start);
    return false;
  }
  return EndContent(walk);
}

// Literal mode: everything up to the next "<#" that is not doubled.
bool CParser::ParseLiteral(CWalk& walk) {
  const size_t from = walk.token.end;
  const size_t found = FindUndoubled(L"<#", 2, from);
  if (found > from) {
    CParsePart* literal = AddPart(walk.frames.back().content, PartLiteral, from);
    literal->value.assign(m_Text, from, found - from);
  }
  if (found < m_Length) walk.token = ParseToken{ParseToken::Open, found, found + 2};
  else walk.token = ParseToken{ParseToken::End, m_Length, m_Length};
  return true;
}

// The content ends with the current token: the root at the end of the text (a ")" there
// closes nothing), a content value at its ")", after which its call's arguments go on.
bool CParser::EndContent(CWalk& walk) {
  const ParseToken& token = walk.token;
  if (walk.frames.size() == 1) {
    if (token.kind == ParseToken::Continue)
      Fail(walk.error, 40110, L"Script continuation without open script", token.start);
    return false;
  }
  const size_t open = walk.frames.back().open;
  walk.frames.back().content->children.shrink_to_fit();
  walk.frames.pop_back();
  if (token.kind != ParseToken::Continue) {
    Fail(walk.error, 40097, L"Argument content not closed before end of template", open);
    return false;
  }
  walk.pos = token.end;
  walk.state = InArguments;
  return true;
}

// The start of a statement or of an argument. After blanks and comments, a terminator ends
// the statement: 0 (the walk is after the statement). Otherwise a name, added as a part of
// that type to parent: 1 (the walk's position after the name). No name: the error, -1.
int CParser::ParseNamedPart(CWalk& walk, CParsePart* parent, uint32_t type, unsigned id,
                            const wchar_t* message, CParsePart*& part) {
  const size_t pos = SkipBlanksAndComments(walk.pos);
  if (TestTerminator(pos, walk.token)) {
    walk.state = AfterStatement;
    return 0;
  }
  const size_t nameEnd = ScanName(pos);
  if (nameEnd == pos) {
    Fail(walk.error, id, message, pos);
    return -1;
  }
  part = AddPart(parent, type, pos);
  part->name.assign(m_Text, pos, nameEnd - pos);
  walk.pos = nameEnd;
  return 1;
}

// A statement: empty before a terminator, otherwise a function name that starts a call.
bool CParser::ParseStatement(CWalk& walk) {
  Frame& frame = walk.frames.back();
  CParsePart* call = nullptr;
  const int step = ParseNamedPart(walk, frame.content, PartCall, 40109,
                                  L"Illegal content found in stead of function name", call);
  if (step <= 0) return step == 0;
  frame.call = call;
  walk.state = InArguments;
  return true;
}

// One argument of the current call, or the terminator that ends its statement: a name,
// alone (a flag) or followed by ":" and a quoted, content or qualifier value.
bool CParser::ParseArgument(CWalk& walk) {
  const wchar_t* text = m_Text.data();
  CParsePart* argument = nullptr;
  const int step = ParseNamedPart(walk, walk.frames.back().call, PartFlag, 40107,
                                  L"Illegal content found in stead of argument name", argument);
  if (step <= 0) return step == 0;
  size_t pos = SkipBlanksAndComments(walk.pos);
  walk.pos = pos;
  if (pos >= m_Length || text[pos] != L':') return true;  // a flag
  walk.pos = pos = SkipBlanksAndComments(pos + 1);
  if (pos < m_Length && text[pos] == L'"') return ParseQuotedValue(walk, *argument);
  if (pos < m_Length && text[pos] == L'(') {
    // A content value: its content starts in script mode and ends at its ")".
    argument->type = PartContent;
    walk.frames.push_back(Frame{argument, pos, pos, nullptr});
    walk.token = ParseToken{ParseToken::Content, pos, pos + 1};
    walk.state = InContent;
    return true;
  }
  return ParseQualifierValue(walk, *argument);
}

// A quoted value from the opening quote at the walk's position; doubled quotes stand for one.
bool CParser::ParseQuotedValue(CWalk& walk, CParsePart& argument) {
  const size_t from = walk.pos + 1;
  const size_t close = FindUndoubled(L"\"", 1, from);
  if (close >= m_Length) {
    Fail(walk.error, 40122, L"Text value not closed properly", from);
    return false;
  }
  // Every quote before `close` is the first of a doubled pair: keep one of each.
  argument.type = PartQuoted;
  std::wstring& value = argument.value;
  value.reserve(close - from);
  size_t segment = from;
  for (;;) {
    size_t quote = m_Text.find(L'"', segment);
    if (quote >= close) break;
    value.append(m_Text, segment, quote + 1 - segment);
    segment = quote + 2;
  }
  value.append(m_Text, segment, close - segment);
  walk.pos = close + 1;
  return true;
}

// A qualifier value at the walk's position; nothing to scan there is an error.
bool CParser::ParseQualifierValue(CWalk& walk, CParsePart& argument) {
  const size_t pos = walk.pos;
  const size_t valueEnd = ScanQualifier(pos);
  if (valueEnd == pos) {
    if (pos >= m_Length)
      Fail(walk.error, 40115, L"Argument value not found before end of template", pos);
    else Fail(walk.error, 40108, L"Illegal content found in stead of argument value", pos);
    return false;
  }
  argument.type = PartQualifier;
  argument.value.assign(m_Text, pos, valueEnd - pos);
  walk.pos = valueEnd;
  return true;
}

// After a statement's terminator: the next statement after a ";" that does not end the
// text, the content again after "#>" or ")", and 40119 at the script's opening otherwise.
bool CParser::EndStatement(CWalk& walk) {
  const ParseToken& token = walk.token;
  if (CParsePart* call = walk.frames.back().call) call->children.shrink_to_fit();
  if (token.kind == ParseToken::Separator && token.end < m_Length) {
    walk.pos = token.end;
    walk.state = InStatement;
    return true;
  }
  if (token.kind != ParseToken::Close && token.kind != ParseToken::Continue) {
    Fail(walk.error, 40119, L"Script not closed before end of template",
         walk.frames.back().scriptOpen);
    return false;
  }
  walk.state = InContent;
  return true;
}

}  // namespace NQuorvel
