// CText: a user-visible text, loaded from the string table of a resource module (with a
// default for ids no module holds) or copied, whose upper-case bracketed placeholders such
// as "[FILEPATH]" are filled before it is shown.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/ResourceModule.h"

class CText {
public:
  CText(UINT id, const wchar_t* defaultText);
  CText(UINT id, const CResourceModule& module, const wchar_t* defaultText);
  CText(const wchar_t* text);  // nullptr gives the empty text
  CText(const std::wstring& text);
  CText(const CText& other);
  virtual ~CText();

  CText& operator=(const CText& other);
  CText& operator=(const std::wstring& text);
  CText& operator=(const wchar_t* text);

  const std::wstring& GetString() const { return m_Text; }
  const wchar_t* GetText() const { return m_Text.c_str(); }  // valid until the text changes

  // Replaces every occurrence of the placeholder (or the leftmost only), scanning on after
  // each inserted replacement, so inserted text is never searched again.
  void Replace(const wchar_t* placeholder, const wchar_t* replacement, bool firstOnly = false);
  void Replace(const wchar_t* placeholder, const std::wstring& replacement, bool firstOnly = false);
  void Replace(const wchar_t* placeholder, const CText& replacement, bool firstOnly = false);
  void Replace(const wchar_t* placeholder, long number, bool firstOnly = false);

  // Fills several placeholders in one scan of the text: the first occurrence of each (or
  // every occurrence, without firstOnly) is replaced, and nothing inserted is searched again,
  // so a value that itself holds another placeholder stays as it is.
  struct Fill {
    const wchar_t* placeholder;
    std::wstring value;
  };
  void ReplaceMany(std::initializer_list<Fill> fills, bool firstOnly = true);

  // Replaces the placeholder by "<code> - <system text>", the fallback text standing in for
  // the system text when Windows has none. The overload without a code uses GetLastError.
  void ReplaceWithSystemError(const wchar_t* placeholder, DWORD code, const wchar_t* fallback,
                              bool firstOnly = false);
  void ReplaceWithSystemError(const wchar_t* placeholder, const wchar_t* fallback,
                              bool firstOnly = false);

private:
  void Load(UINT id, const CResourceModule& module, const wchar_t* defaultText);
  std::wstring m_Text;
};

// A 32-bit value as "0x" and exactly eight upper-case hexadecimal digits.
std::wstring FormatHex32(DWORD value);

// The string-table id of the message that describes a ShellExecuteW result.
UINT GetShellExecuteErrorTextId(INT_PTR result);
