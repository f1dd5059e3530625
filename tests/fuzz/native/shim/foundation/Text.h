// Native stand-in for foundation/Text.h, for the native fuzz builds only: a message is its
// default text (no string table; the error-line format, which callers load without a
// default, is built in), with the same placeholder filling.
#pragma once

#include <initializer_list>
#include <string>

typedef unsigned int UINT;

class CText {
public:
  CText(UINT id, const wchar_t* defaultText) : m_Text(defaultText ? defaultText : L"") {
    if (id == 40114) m_Text = L"- [ERROR] at line [LINE], column [COLUMN], [CONTEXT]";
  }
  virtual ~CText() {}
  const std::wstring& GetString() const { return m_Text; }
  const wchar_t* GetText() const { return m_Text.c_str(); }
  void Replace(const wchar_t* placeholder, const std::wstring& value, bool firstOnly = false) {
    const std::wstring key(placeholder);
    for (size_t at = m_Text.find(key); at != std::wstring::npos;
         at = m_Text.find(key, at + value.size())) {
      m_Text.replace(at, key.size(), value);
      if (firstOnly) break;
    }
  }
  void Replace(const wchar_t* placeholder, long number, bool firstOnly = false) {
    Replace(placeholder, std::to_wstring(number), firstOnly);
  }
  struct Fill {
    const wchar_t* placeholder;
    std::wstring value;
  };
  void ReplaceMany(std::initializer_list<Fill> fills, bool firstOnly = true) {
    for (const Fill& fill : fills) Replace(fill.placeholder, fill.value, firstOnly);
  }

private:
  std::wstring m_Text;
};
