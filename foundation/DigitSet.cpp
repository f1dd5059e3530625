#include "foundation/DigitSet.h"

#include "foundation/CaseFold.h"

// Built from literals and the case folding alone, so no other static object is needed.
const CDigitSet g_DecimalDigits(L"0123456789", true);
const CDigitSet g_HexDigits(L"0123456789abcdef", false);

CDigitSet::CDigitSet(const wchar_t* digits, bool caseSensitive)
    : m_CaseSensitive(caseSensitive), m_Digits(digits ? digits : L"") {
  if (!caseSensitive) m_LowerDigits = ToLowerCopy(m_Digits);
  m_pDigits = m_Digits.c_str();
  m_pMatchDigits = caseSensitive ? m_pDigits : m_LowerDigits.c_str();
  m_Radix = uint32_t(m_Digits.size());
}

CDigitSet::~CDigitSet() {}

std::wstring FormatShort(const CDigitSet& digits, int16_t value, uint32_t minWidth) {
  const uint32_t radix = digits.GetRadix();
  if (radix < 2) return std::wstring();
  const bool negative = value < 0;
  uint32_t magnitude = negative ? uint32_t(-int32_t(value)) : uint32_t(value);
  // Digits are written backwards, then padding and sign, and the whole is reversed once.
  std::wstring text;
  do {
    text += digits.GetDigit(magnitude % radix);
    magnitude /= radix;
  } while (magnitude != 0);
  if (text.size() < minWidth) text.append(minWidth - text.size(), digits.GetDigit(0));
  if (negative) text += L'-';
  return std::wstring(text.rbegin(), text.rend());
}
