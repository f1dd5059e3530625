// Digit sets for writing numbers in a radix, and the short-number formatter.
#pragma once

#include <cstdint>
#include <string>

// The digit for the value v is the v-th character; the radix is the number of digits.
// Matching against a set that is not case-sensitive uses its digits lower-cased (A-Z only).
class CDigitSet {
public:
  CDigitSet(const wchar_t* digits, bool caseSensitive);  // nullptr = no digits
  virtual ~CDigitSet();

  bool IsCaseSensitive() const { return m_CaseSensitive; }
  const wchar_t* GetDigits() const { return m_pDigits; }
  const wchar_t* GetMatchDigits() const { return m_pMatchDigits; }
  uint32_t GetRadix() const { return m_Radix; }
  wchar_t GetDigit(uint32_t value) const { return m_pDigits[value]; }  // value below the radix

  CDigitSet(const CDigitSet&) = delete;
  CDigitSet& operator=(const CDigitSet&) = delete;

private:
  bool m_CaseSensitive;
  std::wstring m_Digits;
  const wchar_t* m_pDigits;
  std::wstring m_LowerDigits;  // filled only when not case-sensitive
  const wchar_t* m_pMatchDigits;
  uint32_t m_Radix;
};

// "0123456789", case-sensitive, and "0123456789abcdef", not case-sensitive; built before
// the entry function runs from literals alone.
extern const CDigitSet g_DecimalDigits;
extern const CDigitSet g_HexDigits;

// The value in the set's digits, most significant first, padded in front with the digit
// for 0 to at least minWidth digits; a negative value gets "-" in front of the padding.
// A set of fewer than two digits writes nothing.
std::wstring FormatShort(const CDigitSet& digits, int16_t value, uint32_t minWidth);
