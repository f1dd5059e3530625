#include "engine/codecs/RtfCodecs.h"

#include <cstdint>

#include "foundation/DigitSet.h"

namespace NQuorvel {

void EncodeRtf(std::wstring& text) {
  std::wstring result;
  result.reserve(text.size() + text.size() / 8 + 16);
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'{' || c == L'}') {
      result += L'\\';
      result += c;
    } else if (c > 0x7F) {
      result += L"{\\uc1\\u";
      result += FormatShort(g_DecimalDigits, int16_t(c), 1);
      result += L"?}";
    } else {
      result += c;
    }
  }
  text.swap(result);
}

// The three replacements act on each maximal run of k backslashes alone: a run right before
// a brace first loses the backslash that escapes the brace, and the halving of pairs (left
// to right) then leaves k / 2 backslashes; any other run is halved to (k + 1) / 2, its odd
// backslash staying. Runs never merge, since the unit after a run is kept.
void DecodeRtf(std::wstring& text) {
  const size_t n = text.size();
  if (text.find(L'\\') == std::wstring::npos) return;
  std::wstring result;
  result.reserve(n);
  for (size_t i = 0; i < n;) {
    if (text[i] != L'\\') {
      result += text[i++];
      continue;
    }
    size_t run = i;
    while (i < n && text[i] == L'\\') ++i;
    size_t k = i - run;
    bool beforeBrace = i < n && (text[i] == L'{' || text[i] == L'}');
    result.append(beforeBrace ? k / 2 : (k + 1) / 2, L'\\');
  }
  text.swap(result);
}

}  // namespace NQuorvel
