// The "rtf" text format: escaped backslashes and braces, and a Unicode escape per UTF-16
// code unit above 0x7F.
#pragma once

#include <string>

namespace NQuorvel {

// Backslash, "{" and "}" get a backslash in front; each unit above 0x7F becomes
// "{\uc1\u" + its value as a signed 16-bit decimal + "?}" (so a surrogate pair gives two
// escapes). One pass.
void EncodeRtf(std::wstring& text);
// Backslash-"{" by "{", then backslash-"}" by "}", then two backslashes by one, as three
// replacements in that order would (one pass). Unicode escapes stay in the text.
void DecodeRtf(std::wstring& text);

}  // namespace NQuorvel
