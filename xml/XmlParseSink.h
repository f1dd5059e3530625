// The XML parser as a stream of items: CXmlNode::ParseText builds its tree from these calls,
// and a reader that wants another structure receives them directly, without a tree of
// records in between.
#pragma once

#include <cstddef>

#include "xml/XmlDocument.h"

// Receives the items of one parse in document order. Texts are passed as pointer and length
// (no NUL after them) and are valid only during the call: inside the document or the
// parser's buffer. Every call returns false when memory ran out, which stops the parse with
// code 22. The nameless root is open from the start; it gets no call of its own.
class IXmlParseSink {
public:
  // A new element (or declaration) under the current one becomes the current one.
  virtual bool OpenElement(const wchar_t* name, size_t nameLength, bool isDeclaration) = 0;
  // value is nullptr for an attribute written without "=".
  virtual bool AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                            size_t valueLength) = 0;
  // A text with entities decoded and, when the options say so, outer blanks trimmed; join:
  // it continues the current element's last text (a comment between them was dropped).
  virtual bool AddText(const wchar_t* text, size_t length, bool join) = 0;
  // A raw item; the tags are the parser's constant texts.
  virtual bool AddClear(const wchar_t* value, size_t length, const wchar_t* openTag,
                        const wchar_t* closeTag) = 0;
  // The current element is complete; its parent becomes the current one again.
  virtual bool CloseElement() = 0;
};

// Parses text into the sink and returns the code, as CXmlNode::ParseText without firstTag
// would (result gets it with its position, as there). For codes 0 to 2 every element opened
// was closed again and what the nameless root received is the parse's result; for codes
// above 2 the sink's items are to be discarded (elements may be left open). nullptr text: 9.
int ParseXmlToSink(const wchar_t* text, IXmlParseSink& sink, XmlParseResult* result);
