/*
 * Makes folded copies of texts and compares texts without regard to A-Z case, one unit at a time
 * through the inline folding functions.
 */
#include "foundation/CaseFold.h"

#include <cwchar>

std::wstring ToLowerCopy(const std::wstring& text) {
  std::wstring copy(text);
  for (wchar_t& c : copy) c = FoldLowerAZ(c);
  return copy;
}

std::wstring ToLowerCopy(const wchar_t* text) {
  return ToLowerCopy(std::wstring(text ? text : L""));
}

std::wstring ToUpperCopy(const std::wstring& text) {
  std::wstring copy(text);
  for (wchar_t& c : copy) c = FoldUpperAZ(c);
  return copy;
}

std::wstring ToUpperCopy(const wchar_t* text) {
  return ToUpperCopy(std::wstring(text ? text : L""));
}

bool EqualsFoldedAZ(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
  // Folding maps one unit to one unit, so texts of different length can't match and b is never
  // read past its end.
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (FoldLowerAZ(a[i]) != FoldLowerAZ(b[i])) return false;
  return true;
}
