#include "engine/codecs/ScriptCodecs.h"

namespace NQuorvel {

namespace {

bool Holds(const std::wstring& text, size_t at, const wchar_t* what, size_t length) {
  return text.compare(at, length, what) == 0;
}

}  // namespace

// The second replacement also sees the "#" of a doubled "<#": '<#>' gives '<#<#>#>'. So
// "<#" emits "<#<" and leaves its "#" to the "#>" rule.
void EncodeScript(std::wstring& text) {
  if (text.find(L'#') == std::wstring::npos) return;
  const size_t n = text.size();
  std::wstring result;
  result.reserve(n + n / 4 + 8);
  for (size_t i = 0; i < n;) {
    wchar_t c = text[i];
    if (c == L'<' && i + 1 < n && text[i + 1] == L'#') {
      result += L"<#<";
      i += 1;
    } else if (c == L'#' && i + 1 < n && text[i + 1] == L'>') {
      result += L"#>#>";
      i += 2;
    } else {
      result += c;
      i += 1;
    }
  }
  text.swap(result);
}

// Likewise the "<#" left by the first replacement ends in the "#" that closed "<#<#", which
// the second replacement may take as the start of "#>#>": '<#<#>#>' gives '<#>'.
void DecodeScript(std::wstring& text) {
  if (text.find(L'#') == std::wstring::npos) return;
  const size_t n = text.size();
  std::wstring result;
  result.reserve(n);
  for (size_t i = 0; i < n;) {
    wchar_t c = text[i];
    if (c == L'<' && Holds(text, i, L"<#<#", 4)) {
      result += L'<';
      i += 3;  // on the last "#"
    } else if (c == L'#' && Holds(text, i, L"#>#>", 4)) {
      result += L"#>";
      i += 4;
    } else {
      result += c;
      i += 1;
    }
  }
  text.swap(result);
}

void EncodeLiteral(std::wstring& text) {
  if (text.find(L'"') == std::wstring::npos) return;
  std::wstring result;
  result.reserve(text.size() + 8);
  for (wchar_t c : text) {
    result += c;
    if (c == L'"') result += c;
  }
  text.swap(result);
}

void DecodeLiteral(std::wstring& text) {
  if (text.find(L"\"\"") == std::wstring::npos) return;
  const size_t n = text.size();
  std::wstring result;
  result.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    result += text[i];
    if (text[i] == L'"' && i + 1 < n && text[i + 1] == L'"') ++i;
  }
  text.swap(result);
}

}  // namespace NQuorvel
