// The "quorvelscript" and "quorvelliteral" text formats: the escapes of the template
// language itself.
#pragma once

#include <string>

namespace NQuorvel {

// "<#" by "<#<#", then "#>" by "#>#>", as the two replacements in that order give (one pass),
// so literal template text holding the result prints the original.
void EncodeScript(std::wstring& text);
// "<#<#" by "<#", then "#>#>" by "#>", likewise.
void DecodeScript(std::wstring& text);

// Every quotation mark doubled, so the result between quotation marks is a quoted value
// whose value is the original.
void EncodeLiteral(std::wstring& text);
// Every two quotation marks by one, left to right (three in a row give two).
void DecodeLiteral(std::wstring& text);

}  // namespace NQuorvel
