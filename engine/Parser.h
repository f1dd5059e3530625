// CParser: turns the text of one template into a tree of CParsePart records in one forward
// pass, or reports the first syntax error with its line and column. Nothing is evaluated
// and no function or argument name is checked here.
//
// Template syntax: literal text, with scripts between "<#" and "#>" ("<#<#" in literal text
// stays literal). A script is statements separated by ";"; a statement is a function name
// and arguments: a flag `name`, or `name:` and a value: "quoted" (doubled quotes for one),
// a qualifier such as list.#2.name, or (content) that starts in script mode. Blanks are
// space, tab, CR and LF; {comments} nest and stand wherever blanks may, "{{" and "}}"
// inside them being text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ErrorText.h"
#include "engine/ParsePart.h"

namespace NQuorvel {

// A delimiter met while parsing: kind, and the offsets where it starts and after it ends.
struct ParseToken {
  enum Kind : uint32_t {
    Start = 0,      // start of the template
    End = 1,        // end of the text
    Open = 2,       // "<#"
    Separator = 3,  // ";"
    Close = 4,      // "#>"
    Content = 5,    // "(" that opens a content value
    Continue = 6,   // ")"
  };
  uint32_t kind;
  size_t start;
  size_t end;
};

class CParser {
public:
  CParser();
  virtual ~CParser();

  // Parses the whole text into a new root (the previous root is released; parts held
  // elsewhere survive). `context` names the template in every position and error line.
  // Fails with one positioned error line on the first syntax error; the tree then holds
  // what was made so far and is not to be evaluated.
  CErrorText Parse(std::wstring text, const std::wstring& context);

  // The root part (type PartRoot); holds no part before the first Parse.
  const CParsePartHandle& GetRoot() const { return m_Root; }

  // Line and column (from 1) of an offset of the last parsed text, with the context;
  // line and column 0 when the offset lies beyond the text.
  SourcePosition GetPosition(size_t offset) const;

private:
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  // The pass over the text: a loop over the states of one walk (Parser.cpp), one function
  // per state; each answers false when the pass ends, with the walk's error set on failure.
  struct CWalk;
  void BuildLineIndex() const;
  CErrorText ParseText();
  bool ParseContent(CWalk& walk);
  bool ParseLiteral(CWalk& walk);
  bool EndContent(CWalk& walk);
  int ParseNamedPart(CWalk& walk, CParsePart* parent, uint32_t type, unsigned id,
                     const wchar_t* message, CParsePart*& part);
  bool ParseStatement(CWalk& walk);
  bool ParseArgument(CWalk& walk);
  bool ParseQuotedValue(CWalk& walk, CParsePart& argument);
  bool ParseQualifierValue(CWalk& walk, CParsePart& argument);
  bool EndStatement(CWalk& walk);
  CParsePart* AddPart(CParsePart* parent, uint32_t type, size_t offset);
  void Fail(CErrorText& error, unsigned id, const wchar_t* defaultText, size_t offset) const;

  size_t SkipBlanksAndComments(size_t pos) const;
  bool TestTerminator(size_t pos, ParseToken& token) const;
  size_t ScanName(size_t pos) const;
  size_t ScanQualifier(size_t pos) const;
  size_t FindUndoubled(const wchar_t* delimiter, size_t delimiterLength, size_t pos) const;

  std::wstring m_Text;
  size_t m_Length;
  CSharedText m_Context;  // one text for the positions of every part
  // Positions are asked for in text order while parsing: a cursor walks forward to each.
  mutable size_t m_CursorOffset;
  mutable size_t m_CursorLineStart;  // the offset where the cursor's line starts
  mutable int32_t m_CursorLine;
  // For an offset behind the cursor (an error's, or any after the parse): the offset of
  // each line's first character, ascending, made at the first such lookup. A line runs up
  // to the next one's start (the last one up to the text length, which still lies in it).
  mutable std::vector<size_t> m_LineStarts;
  CParsePartHandle m_Root;
};

}  // namespace NQuorvel
