/*
 * Reads numbers from XML text and widens multibyte text, in free functions that share no state and
 * accept nullptr.
 */
#include "xml/XmlConvert.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

// The default covers only nullptr and empty text; a text that is no number, such as abc, gives 0.
long XmlTextToLong(const wchar_t* text, long defaultValue) {
  return text && *text ? _wtol(text) : defaultValue;
}

int XmlTextToInt(const wchar_t* text, int defaultValue) {
  return text && *text ? _wtoi(text) : defaultValue;
}

char XmlTextToChar(const wchar_t* text, char defaultValue) {
  // The text is read as a number, not as a character: 65 gives the code 65, and 300 is cut to 44.
  return text && *text ? char(_wtoi(text)) : defaultValue;
}

static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

double XmlTextToDouble(const wchar_t* text, double defaultValue) {
  if (!text || !*text) return defaultValue;
  const wchar_t* p = text;
  while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r') ++p;
  // Only the decimal form is read: no hexadecimal, infinity or NaN forms, no locale.
  char number[128];
  size_t n = 0;
  auto take = [&](wchar_t c) {
    // The spare place is for the NUL; characters beyond it are skipped while the scan goes on.
    if (n + 1 < sizeof(number)) number[n++] = char(c);
  };
  if (*p == L'+' || *p == L'-') take(*p++);
  size_t digits = 0;
  for (; IsDigit(*p); ++p, ++digits) take(*p);
  if (*p == L'.') {
    take(*p++);
    for (; IsDigit(*p); ++p, ++digits) take(*p);
  }
  if (digits == 0) return defaultValue;
  if (*p == L'e' || *p == L'E') {
    const wchar_t* e = p + 1;
    if (*e == L'+' || *e == L'-') ++e;
    // The exponent is taken only when a digit follows, so 1.5e+x reads as 1.5.
    if (IsDigit(*e)) {
      for (; p < e; ++p) take(*p);
      for (; IsDigit(*p); ++p) take(*p);
    }
  }
  number[n] = 0;
  return strtod(number, nullptr);
}

// Unlike the number readers, this keeps an empty text.
const wchar_t* XmlTextOrDefault(const wchar_t* text, const wchar_t* defaultValue) {
  return text ? text : defaultValue;
}

wchar_t* MultiByteToXmlText(const char* bytes, int type) {
  if (!bytes) return nullptr;
  UINT codePage = type == 1 ? CP_UTF8 : CP_ACP;
  // Windows rejects MB_PRECOMPOSED for UTF-8, so the flags must be 0 there.
  DWORD flags = type == 1 ? 0 : MB_PRECOMPOSED;
  // The length -1 includes the NUL in the count: abc gives 4.
  int count = MultiByteToWideChar(codePage, flags, bytes, -1, nullptr, 0);
  if (count <= 0) return nullptr;
  wchar_t* text = static_cast<wchar_t*>(malloc(size_t(count) * sizeof(wchar_t)));
  if (!text) return nullptr;
  if (MultiByteToWideChar(codePage, flags, bytes, -1, text, count) != count) {
    free(text);
    return nullptr;
  }
  return text;
}
