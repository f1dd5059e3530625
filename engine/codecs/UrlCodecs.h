// The "url" text format and the "urlparams" tree format. Both work on UTF-16 code units:
// there is no conversion to UTF-8.
#pragma once

#include <string>

namespace NQuorvel {

class CParam;

// The lower-case hexadecimal digit of the low four bits of value.
wchar_t HexDigitChar(unsigned value);
// 0-15 for "0"-"9", "A"-"F" and "a"-"f"; -1 for any other unit.
int HexDigitValue(wchar_t c);

// Escapes 0x00-0x20, 0x22-0x26, "+", ",", "/", 0x3A-0x40, 0x5B-0x5E, the grave accent,
// 0x7B-0x7E and 0x80-0xFF as "%" and two lower-case hex digits; every other unit (0x7F and
// everything above 0xFF included) is copied.
void EncodeUrl(std::wstring& text);
// Every "%" followed by two hex digits becomes the unit of that value; a decoded unit is
// never decoded again ("%2541" gives "%41"), "+" stays "+", and any other "%" stays.
void DecodeUrl(std::wstring& text);

// "name=value" pairs joined by "&", one per sub-parameter of param, taken from that
// sub-parameter's "name" and "value" (each url-encoded). The output is replaced.
void EncodeUrlParams(const CParam& param, std::wstring& output);
// One sub-parameter per "&"-separated piece, each with "Name" (before the first "=") and
// "Value" (the rest), both as they stand. The target's sub-parameters are replaced.
void DecodeUrlParams(CParam& target, const std::wstring& text);

}  // namespace NQuorvel
