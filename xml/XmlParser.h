// Tables and state of the XML parser (ParseXmlToSink in XmlParser.cpp; CXmlNode::ParseText
// builds its tree in XmlTreeBuilder.cpp).
#pragma once

#include <cstddef>

// Openers of raw items, tried in this order; the first pair is also the default of a clear
// item added without tags.
struct XmlClearTag {
  const wchar_t* open;
  int openLength;
  const wchar_t* close;
};
const int ClearTagCount = 5;
extern const XmlClearTag ClearTagTable[ClearTagCount];
// Close text of a document type with an internal subset.
extern const wchar_t* const XmlDoctypeSubsetClose;

struct XmlEntity {
  const wchar_t* text;
  int length;
  wchar_t character;
};
const int XmlEntityCount = 5;
extern const XmlEntity XmlEntityTable[XmlEntityCount];

enum XmlTokenKind {
  XmlTokenText = 0,
  XmlTokenQuoted = 1,
  XmlTokenOpen = 2,        // "<"
  XmlTokenOpenEnd = 3,     // "</"
  XmlTokenClose = 4,       // ">"
  XmlTokenEquals = 5,      // "="
  XmlTokenOpenDecl = 6,    // "<?"
  XmlTokenCloseEmpty = 7,  // "/>"
  XmlTokenClearOpen = 8,   // an opener of ClearTagTable
  XmlTokenEnd = 9,         // the NUL
};

struct XmlToken {
  int kind;
  const wchar_t* start;
  size_t length;
  int clearTag;  // index into ClearTagTable for XmlTokenClearOpen
};

class IXmlParseSink;

// An element open during a parse: its name in the document (nullptr for the nameless root).
struct XmlOpenElement {
  const wchar_t* name;
  size_t nameLength;
  bool isDeclaration;
};

// One parse. Positions are indexes into text.
struct XmlParseState {
  const wchar_t* text;
  IXmlParseSink* sink;
  const wchar_t* runStart;  // start of the pending text run, nullptr when none
  size_t position;          // index of the next character
  size_t warningPosition;
  int errorCode;
  const wchar_t* pendingEndTag;  // name of an unmatched end tag in the document
  size_t pendingEndTagLength;    // 0 = none
  int depth;                     // open elements below the nameless root
  int rootChildren;              // elements opened directly under the nameless root
  XmlOpenElement* open;          // open[0] is the root, open[depth] the current element
  int openCapacity;
  // The current element's last item is a text. A comment that follows it is held back
  // (heldComment, heldCommentLength) until the next item shows whether a text joins it.
  bool lastIsText;
  const wchar_t* heldComment;  // nullptr when none
  size_t heldCommentLength;
  wchar_t* buffer;  // decoded texts
  size_t bufferCapacity;
};

// Reads the next token at state.position and moves past it.
void GetNextXmlToken(XmlParseState& state, XmlToken& token);
// Decodes the span into out (room for length characters: nothing decodes longer than it is
// written); returns the characters written, or sets *failed at a bad reference.
size_t DecodeXmlSpan(const wchar_t* start, size_t length, wchar_t* out, bool* failed);
// true when the tag text (in the document) does not close an element of that name (of
// nameLength characters; nullptr or empty never matches).
bool TagNameDiffers(const wchar_t* elementName, size_t nameLength, const wchar_t* tagText);
