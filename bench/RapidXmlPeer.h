// The XML peer: the header-only RapidXML parser on wide characters, compiled into the
// benchmark so that both parsers read the very same text in the same process.
#pragma once

#include <cstddef>
#include <string>

namespace NQuorvelBench {

// Parses a copy of the text (RapidXML parses in place) with the default flags (entities
// translated). Only the parse is timed; seconds receives its time and elements the number
// of elements in the parsed tree.
void RapidXmlParse(const std::wstring& text, double& seconds, size_t& elements);

}  // namespace NQuorvelBench
