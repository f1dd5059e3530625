/*
 * Loads user-visible texts from string tables and fills their placeholders. Construction by id
 * goes through Load, which tries the module, then its fallback module, then the default text. The
 * Replace overloads turn their value into a wide string and end in the one that takes
 * std::wstring, as does the system-error variant once it has built its description; ReplaceMany
 * does its own scan. Both scans build a separate string and swap it into m_Text at the end. Two
 * free functions format a 32-bit value and map a ShellExecuteW result to a text id.
 */
#include "foundation/Text.h"

#include <cwchar>

namespace {

// LoadStringW into a buffer that doubles while the text may have been cut.
bool LoadFromModule(HMODULE module, UINT id, std::wstring& text) {
  int size = 256;
  for (;;) {
    text.assign(size, L'\0');
    int length = LoadStringW(module, id, &text[0], size);
    // LoadStringW returns 0 for a missing id and for an empty entry alike, so an empty entry also
    // sends Load on to its next source.
    if (length <= 0) {
      text.clear();
      return false;
    }
    // A cut text fills the buffer less its terminator, so a length of size - 1 is ambiguous: 255
    // units in a buffer of 256 cause another try with 512, while 254 are known to be complete.
    if (length < size - 1) {
      text.resize(length);
      return true;
    }
    size *= 2;
  }
}

}  // namespace

CText::CText(UINT id, const wchar_t* defaultText) {
  Load(id, GetCurrentResourceModule(), defaultText);
}

CText::CText(UINT id, const CResourceModule& module, const wchar_t* defaultText) {
  Load(id, module, defaultText);
}

CText::CText(const wchar_t* text) : m_Text(text ? text : L"") {}
CText::CText(const std::wstring& text) : m_Text(text) {}
CText::CText(const CText& other) : m_Text(other.m_Text) {}
CText::~CText() {}

CText& CText::operator=(const CText& other) {
  if (this != &other) m_Text = other.m_Text;
  return *this;
}

CText& CText::operator=(const std::wstring& text) {
  m_Text = text;
  return *this;
}

CText& CText::operator=(const wchar_t* text) {
  m_Text = text ? text : L"";
  return *this;
}

void CText::Load(UINT id, const CResourceModule& module, const wchar_t* defaultText) {
  if (LoadFromModule(module.GetModule(), id, m_Text)) return;
  if (module.HasFallbackModule() && LoadFromModule(module.GetFallbackModule(), id, m_Text)) return;
  m_Text = defaultText ? defaultText : L"";
}

// The replacement may be this text's own string, since m_Text stays untouched until the swap. With
// "[X]" replaced by "1", "a[X]b[X]" is found at 1 and 5 and becomes "a1b1".
void CText::Replace(const wchar_t* placeholder, const std::wstring& replacement, bool firstOnly) {
  size_t length = placeholder ? wcslen(placeholder) : 0;
  if (length == 0) return;  // nothing to find
  size_t pos = m_Text.find(placeholder, 0, length);
  if (pos == std::wstring::npos) return;
  // Built in one pass: the text before each occurrence, then its replacement.
  std::wstring result;
  result.reserve(m_Text.size() + replacement.size());
  size_t from = 0;
  while (pos != std::wstring::npos) {
    result.append(m_Text, from, pos - from);
    result.append(replacement);
    from = pos + length;
    if (firstOnly) break;
    pos = m_Text.find(placeholder, from, length);
  }
  // When the text ends in a placeholder, from equals its size and this appends nothing.
  result.append(m_Text, from, std::wstring::npos);
  m_Text.swap(result);
}

void CText::Replace(const wchar_t* placeholder, const wchar_t* replacement, bool firstOnly) {
  Replace(placeholder, std::wstring(replacement ? replacement : L""), firstOnly);
}

void CText::Replace(const wchar_t* placeholder, const CText& replacement, bool firstOnly) {
  Replace(placeholder, replacement.GetString(), firstOnly);
}

void CText::Replace(const wchar_t* placeholder, long number, bool firstOnly) {
  wchar_t digits[24];
  _ltow(number, digits, 10);
  Replace(placeholder, std::wstring(digits), firstOnly);
}

// Where several placeholders match at one position, the earliest in the list wins. Filling "[A]
// [B]" with "[B]" for "[A]" and "x" for "[B]" gives "[B] x".
void CText::ReplaceMany(std::initializer_list<Fill> fills, bool firstOnly) {
  std::vector<const Fill*> pending;
  for (const Fill& f : fills)
    if (f.placeholder && *f.placeholder) pending.push_back(&f);
  std::wstring result;
  result.reserve(m_Text.size());
  size_t i = 0;
  const size_t n = m_Text.size();
  while (i < n) {
    const Fill* hit = nullptr;
    size_t hitIndex = 0;
    if (!pending.empty()) {
      for (size_t k = 0; k < pending.size(); ++k) {
        const wchar_t* ph = pending[k]->placeholder;
        size_t len = wcslen(ph);
        // Near the end compare takes only the units that are left, so a partial placeholder is
        // unequal and gets copied as plain text.
        if (m_Text.compare(i, len, ph) == 0) {
          hit = pending[k];
          hitIndex = k;
          break;
        }
      }
    }
    if (!hit) {
      result.push_back(m_Text[i++]);
      continue;
    }
    result.append(hit->value);
    i += wcslen(hit->placeholder);
    // A used fill leaves the list, so later occurrences of its placeholder are copied unchanged.
    if (firstOnly) pending.erase(pending.begin() + hitIndex);
  }
  m_Text.swap(result);
}

void CText::ReplaceWithSystemError(const wchar_t* placeholder, DWORD code, const wchar_t* fallback,
                                   bool firstOnly) {
  wchar_t digits[24];
  _ultow(code, digits, 10);
  std::wstring description(digits);
  description += L" - ";
  wchar_t* systemText = nullptr;
  // The system allocates the buffer and stores its address in systemText, hence the cast and the
  // LocalFree below. Inserts must be ignored because no arguments are passed for them.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<LPWSTR>(&systemText), 0, nullptr);
  if (length != 0 && systemText) {
    description.append(systemText, length);
  } else if (fallback) {
    description += fallback;
  }
  if (systemText) LocalFree(systemText);
  Replace(placeholder, description, firstOnly);
}

void CText::ReplaceWithSystemError(const wchar_t* placeholder, const wchar_t* fallback,
                                   bool firstOnly) {
  // Read before anything else here, as further system calls could overwrite the thread's last
  // error.
  DWORD code = GetLastError();
  ReplaceWithSystemError(placeholder, code, fallback, firstOnly);
}

std::wstring FormatHex32(DWORD value) {
  wchar_t text[16];
  // The precision supplies the leading zeros: 255 gives "0x000000FF", ten characters that fit with
  // their terminator.
  swprintf(text, 16, L"0x%08.08X", static_cast<unsigned>(value));
  return text;
}

// Results above 32 mean success. The checks leave 0 to 32 as indexes into the 33 entries, so 2
// gives 40138; 40145 serves negative values and codes without a text of their own.
UINT GetShellExecuteErrorTextId(INT_PTR result) {
  if (result > 32) return 40140;
  if (result < 0) return 40145;
  static const UINT kIds[33] = {40141, 40145, 40138, 40143, 40145, 40131, 40145, 40145, 40142,
                                40145, 40145, 40133, 40145, 40145, 40145, 40145, 40145, 40145,
                                40145, 40145, 40145, 40145, 40145, 40145, 40145, 40145, 40144,
                                40132, 40136, 40135, 40134, 40139, 40137};
  return kIds[result];
}
