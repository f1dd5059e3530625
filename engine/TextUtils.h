// Text helpers shared by the engine and the command line. Comparison without regard to
// case folds only A-Z.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "foundation/CaseFold.h"

namespace NQuorvel {

using ::ToLowerCopy;
using ::ToUpperCopy;

// Letters A-Z and a-z, digits, "-" and "_".
inline bool IsNameChar(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
         c == L'-' || c == L'_';
}
bool IsValidName(const std::wstring& text);
// An optional "-" and one or more digits, nothing else.
bool IsIntegerText(const std::wstring& text);
// The 1-based position rule of sub: 0 is 1 for a start and count for an end; negatives
// count from the end; the result is clamped to 1..count.
int32_t NormalizeIndex(int32_t count, int32_t index, bool isStart);

std::wstring IntToText(int32_t value);
// _wtol rules: blanks skipped, an optional sign, digits up to the first other character;
// 0 when no digit follows. Values beyond 32 bits saturate.
int32_t TextToInt(const std::wstring& text);
int32_t TextToInt(const wchar_t* text);

bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool EqualsNoCase(const std::wstring& a, const wchar_t* b);

// Replace every occurrence, left to right, never searching what was inserted. An empty
// search text leaves the text unchanged.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& by);
void ReplaceAllNoCase(std::wstring& text, const std::wstring& what, const std::wstring& by);

// Pieces between separators (empty pieces kept). An empty separator gives the text whole.
std::deque<std::wstring> SplitText(std::wstring text, const std::wstring& separator);
std::deque<std::wstring> SplitTextNoCase(const std::wstring& text, const std::wstring& separator);

}  // namespace NQuorvel
