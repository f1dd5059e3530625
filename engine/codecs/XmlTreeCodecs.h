// The "xmltree" tree format: XML text to and from a parameter tree that describes elements.
//
// An element is a parameter with the sub-parameters (names without regard to case) "name",
// "value" (its first text), "attributes" (one entry per attribute, each with "name" and
// "value") and "subtags" (one entry per child element, laid out the same way). The decoder
// writes them as "Name", "Value", "Attibutes" and "SubTags": stored templates read that very
// spelling of the attribute list, which the encoder's "attributes" does not find.
//
// Both directions walk with explicit stacks: no call nests per level of the tree, so a
// parameter tree of any depth encodes, and the parser's nesting limit bounds the decoder.
#pragma once

#include <string>

#include "engine/ErrorText.h"
#include "xml/XmlDocument.h"

namespace NQuorvel {

class CParam;

// Replaces the output by the indented XML text (one tab per level, no declaration, no
// byte-order mark) of the element that param describes; param's own name and value are not
// read. An element with an empty name is written as its content alone.
CErrorText EncodeXmlTree(const CParam& param, std::wstring& output);
// Clears the target and lays out the element of the text in it. Any parse code other than
// 0 (warnings included) gives message 40129 with the parser's line and column (40154, naming
// the limit, for nesting deeper than XmlMaxNestingDepth) and leaves the target cleared. A U+0000 ends the text.
CErrorText DecodeXmlTree(CParam& target, const std::wstring& text);

// Builds the element that param describes, with its subtree: with top set as a new top node
// handed back in node, otherwise as the last child of the element in node, which then holds
// the new child.
void ParamToXmlNode(const CParam& param, CXmlNode& node, bool top);
// Lays out node and its subtree in target ("Name", "Value", "Attibutes", "SubTags"); the
// entries of attributes and child elements get generated names.
void XmlNodeToParam(CParam& target, const CXmlNode& node);

}  // namespace NQuorvel
