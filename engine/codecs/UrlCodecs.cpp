/*
 * Escapes and unescapes text for URLs, and writes or reads lists of name=value pairs.
 * EncodeUrlParams passes each name and value through EncodeUrl before joining them, so an "&" or
 * "=" inside them cannot pass for a separator. DecodeUrlParams only splits: escapes stay in the
 * names and values until DecodeUrl is applied to them.
 */
#include "engine/codecs/UrlCodecs.h"

#include "engine/Params.h"

namespace NQuorvel {

namespace {

// The ranges take in "%" itself (0x25), so a literal "%41" is written as "%2541" and decodes back
// to "%41".
bool IsUrlEscaped(wchar_t c) {
  if (c <= 0x20) return true;
  if (c >= 0x80) return c <= 0xFF;
  return (c >= 0x22 && c <= 0x26) || c == 0x2B || c == 0x2C || c == 0x2F ||
         (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E) || c == 0x60 ||
         (c >= 0x7B && c <= 0x7E);
}

}  // namespace

wchar_t HexDigitChar(unsigned value) { return L"0123456789abcdef"[value & 15]; }

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

void EncodeUrl(std::wstring& text) {
  // One buffer for the most any text can need (three units per unit), cut to what was used.
  std::wstring result(text.size() * 3, L'\0');
  size_t used = 0;
  for (wchar_t c : text) {
    if (IsUrlEscaped(c)) {
      result[used++] = L'%';
      // Two digits are enough because no escaped unit exceeds 0xFF: "/" is 0x2F and gives "%2f".
      // HexDigitChar masks off the high digit in the second call.
      result[used++] = HexDigitChar(unsigned(c) >> 4);
      result[used++] = HexDigitChar(unsigned(c));
    } else {
      result[used++] = c;
    }
  }
  result.resize(used);
  text.swap(result);
}

void DecodeUrl(std::wstring& text) {
  size_t percent = text.find(L'%');
  if (percent == std::wstring::npos) return;
  const size_t n = text.size();
  std::wstring result;
  result.reserve(n);
  result.append(text, 0, percent);
  for (size_t i = percent; i < n;) {
    if (text[i] == L'%' && i + 2 < n) {  // two units follow
      int high = HexDigitValue(text[i + 1]), low = HexDigitValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        result += wchar_t(high * 16 + low);
        i += 3;
        continue;
      }
    }
    result += text[i++];
  }
  text.swap(result);
}

void EncodeUrlParams(const CParam& param, std::wstring& output) {
  output.clear();
  const int32_t count = param.GetChildCount();
  for (int32_t i = 0; i < count; ++i) {
    const CParam* pair = param.GetChildAt(i);
    std::wstring name = pair->GetChildValue(L"name");
    std::wstring value = pair->GetChildValue(L"value");
    EncodeUrl(name);
    EncodeUrl(value);
    // Each pair adds at least its "=", so the output is empty only before the first pair.
    if (!output.empty()) output += L'&';
    output += name;
    output += L'=';
    output += value;
  }
}

void DecodeUrlParams(CParam& target, const std::wstring& text) {
  target.ClearChildren();
  size_t from = 0;
  // The body runs at least once, so an empty text still gives one pair, with an empty name and
  // value.
  for (;;) {
    size_t amp = text.find(L'&', from);
    size_t end = amp == std::wstring::npos ? text.size() : amp;
    // "a=b=c" gives the name "a" and the value "b=c"; without "=", eq stops at end and the whole
    // piece is the name.
    size_t eq = from;  // the first "=" of this piece, searched only inside it
    while (eq < end && text[eq] != L'=') ++eq;
    CParam* pair = target.AddChild();
    pair->FindChildByName(L"Name", true)->SetValue(text.substr(from, eq - from));
    pair->FindChildByName(L"Value", true)
        ->SetValue(eq < end ? text.substr(eq + 1, end - eq - 1) : std::wstring());
    if (amp == std::wstring::npos) return;
    from = amp + 1;
  }
}

}  // namespace NQuorvel
