/*
 * Keeps an INI file in memory as sections of settings, both found by lower-cased name. Load reads
 * the bytes, decodes them and lets Parse merge the lines into what is already there; Save turns
 * the sections back into text, encodes it and replaces the file. The path and encoding remembered
 * by Load are the defaults for a later Save. Values are held as text and converted by the typed
 * getters and setters.
 */
#include "foundation/INIFile.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "foundation/CaseFold.h"
#include "foundation/WholeFile.h"

std::wstring MakeIniKey(const std::wstring& name) { return ToLowerCopy(name); }

std::wstring MakeIniKey(const wchar_t* name) { return ToLowerCopy(name); }

namespace {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
inline bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// [begin, end) of the text with its blanks cut off at both ends.
void TrimRange(const std::wstring& text, size_t& begin, size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

}  // namespace

std::wstring TrimBlanks(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  TrimRange(text, begin, end);
  return text.substr(begin, end - begin);
}

// A run of CR and LF counts as one break, so CR LF leaves no empty line between: "a", CR LF, CR
// LF, " b " gives "a" and "b".
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && IsBreak(text[i])) ++i;
    size_t begin = i;
    while (i < n && !IsBreak(text[i])) ++i;
    size_t end = i;
    TrimRange(text, begin, end);
    // Lines of blanks alone, and the empty rest after a final break, end here with begin equal to
    // end and are dropped.
    if (end > begin) lines.push_back(text.substr(begin, end - begin));
  }
  return lines;
}

// --- CINISetting ---

CINISetting::CINISetting(const std::wstring& name) : m_Name(name) {}

CINISetting::~CINISetting() {}

std::wstring CINISetting::GetValue(const wchar_t* defaultValue) const {
  // An empty value counts as not set, here and in the typed getters.
  return m_Value.empty() ? std::wstring(OrEmpty(defaultValue)) : m_Value;
}

std::wstring CINISetting::GetValue(const std::wstring& defaultValue) const {
  return m_Value.empty() ? defaultValue : m_Value;
}

long CINISetting::GetLong(long defaultValue) const {
  // The default covers an empty value, not a malformed one: "12ab" gives 12 and "abc" gives 0.
  return m_Value.empty() ? defaultValue : _wtol(m_Value.c_str());
}

unsigned long CINISetting::GetULong(unsigned long defaultValue) const {
  return m_Value.empty() ? defaultValue : wcstoul(m_Value.c_str(), nullptr, 10);
}

int64_t CINISetting::GetInt64(int64_t defaultValue) const {
  return m_Value.empty() ? defaultValue : int64_t(_wcstoi64(m_Value.c_str(), nullptr, 10));
}

uint64_t CINISetting::GetUInt64(uint64_t defaultValue) const {
  return m_Value.empty() ? defaultValue : uint64_t(_wcstoui64(m_Value.c_str(), nullptr, 10));
}

double CINISetting::GetDouble(double defaultValue) const {
  return m_Value.empty() ? defaultValue : _wtof(m_Value.c_str());
}

bool CINISetting::GetBool(bool defaultValue) const {
  if (m_Value.empty()) return defaultValue;
  // The first character decides alone: "no" and "0.5" are false, "10" is true, and "on" gives the
  // default.
  switch (m_Value[0]) {
    case L'0':
    case L'F':
    case L'N':
    case L'f':
    case L'n': return false;
    case L'1':
    case L'T':
    case L'Y':
    case L't':
    case L'y': return true;
    default: return defaultValue;
  }
}

void CINISetting::SetValue(const wchar_t* value) { m_Value = OrEmpty(value); }

void CINISetting::SetValue(const std::wstring& value) { m_Value = value; }

void CINISetting::SetLong(long value) {
  wchar_t digits[24];
  _ltow(value, digits, 10);
  m_Value = digits;
}

void CINISetting::SetULong(unsigned long value) {
  wchar_t digits[24];
  _ultow(value, digits, 10);
  m_Value = digits;
}

void CINISetting::SetInt64(int64_t value) {
  // The longest result, "-9223372036854775808", takes 20 units and the NUL, so 24 are enough.
  wchar_t digits[24];
  _i64tow(value, digits, 10);
  m_Value = digits;
}

void CINISetting::SetUInt64(uint64_t value) {
  wchar_t digits[24];
  _ui64tow(value, digits, 10);
  m_Value = digits;
}

// The largest finite double has 309 digits before the point; 512 units hold any of them.
void CINISetting::SetDouble(double value) {
  wchar_t text[512];
  int length = _snwprintf(text, 511, L"%.8f", value);
  // _snwprintf returns a negative number when the text doesn't fit and then writes no NUL, so the
  // length is set and the text ended by hand.
  if (length < 0 || length > 511) length = 511;
  text[length] = L'\0';
  m_Value = text;
}

void CINISetting::SetBool(bool value) { m_Value = value ? L"y" : L"n"; }

// --- CINISection ---

CINISection::CINISection(const std::wstring& name) : m_Name(name) {}

CINISection::~CINISection() {}

CINISetting* CINISection::GetSetting(const wchar_t* name, bool create) {
  return GetSetting(std::wstring(OrEmpty(name)), create);
}

CINISetting* CINISection::GetSetting(const std::wstring& name, bool create) {
  std::wstring key = MakeIniKey(name);
  // The key is folded but the setting keeps the spelling it was created with: asking for "Path"
  // and then "PATH" gives one setting, named "Path".
  auto found = m_Settings.find(key);
  if (found != m_Settings.end()) return found->second.get();
  if (!create) return nullptr;
  CINISetting* setting = new CINISetting(name);
  m_Settings.emplace(std::move(key), std::unique_ptr<CINISetting>(setting));
  return setting;
}

bool CINISection::HasSetting(const wchar_t* name) const {
  return HasSetting(std::wstring(OrEmpty(name)));
}

bool CINISection::HasSetting(const std::wstring& name) const {
  return m_Settings.find(MakeIniKey(name)) != m_Settings.end();
}

// Destroys the settings, so pointers obtained from GetSetting must not be used afterwards.
void CINISection::DeleteAllSettings() { m_Settings.clear(); }

// For a=1 and b=2, mode 0 gives each pair with a NUL after it, mode 1 joins the pairs by CR LF
// with none at the end, and mode 2 puts the "[name]" line before them.
std::wstring CINISection::ToText(int mode) const {
  std::wstring text;
  if (mode == 2) {
    text += L'[';
    text += m_Name;
    text += L']';
  }
  bool first = true;
  for (const auto& entry : m_Settings) {
    if (mode == 2 || (mode == 1 && !first)) text += L"\r\n";
    text += entry.second->GetName();
    text += L'=';
    text += entry.second->GetValue(L"");
    if (mode == 0) text += L'\0';
    first = false;
  }
  return text;
}

// --- CINIFile ---

CINIFile::CINIFile() {}

CINIFile::~CINIFile() {}

CINISection* CINIFile::GetSection(const wchar_t* name, bool create) {
  return GetSection(std::wstring(OrEmpty(name)), create);
}

CINISection* CINIFile::GetSection(const std::wstring& name, bool create) {
  std::wstring key = MakeIniKey(name);
  auto found = m_Sections.find(key);
  if (found != m_Sections.end()) return found->second.get();
  if (!create) return nullptr;
  CINISection* section = new CINISection(name);
  m_Sections.emplace(std::move(key), std::unique_ptr<CINISection>(section));
  return section;
}

bool CINIFile::HasSection(const wchar_t* name) const {
  return HasSection(std::wstring(OrEmpty(name)));
}

bool CINIFile::HasSection(const std::wstring& name) const {
  return m_Sections.find(MakeIniKey(name)) != m_Sections.end();
}

std::wstring CINIFile::ToText() const {
  std::wstring text;
  bool first = true;
  for (const auto& entry : m_Sections) {
    // One blank line between sections, none after the last.
    if (!first) text += L"\r\n\r\n";
    text += entry.second->ToText(2);
    first = false;
  }
  return text;
}

// A header is at least "[x]"; other lines need a current section and a name before "=".
void CINIFile::Parse(const std::wstring& text) {
  CINISection* current = nullptr;
  for (const std::wstring& line : SplitLines(text)) {
    const size_t n = line.size();
    if (n >= 3 && line[0] == L'[' && line[n - 1] == L']') {
      // A header seen before continues the existing section, so repeated sections merge.
      current = GetSection(TrimBlanks(line.substr(1, n - 2)), true);
      continue;
    }
    if (!current) continue;
    // The first "=" splits the line: "a=b=c" sets a to "b=c". There is no comment syntax, so
    // ";x=1" becomes a setting named ";x". When a name comes twice, the later value wins.
    size_t equals = line.find(L'=');
    if (equals == std::wstring::npos || equals == 0) continue;
    CINISetting* setting = current->GetSetting(TrimBlanks(line.substr(0, equals)), true);
    setting->SetValue(TrimBlanks(line.substr(equals + 1)));
  }
}

bool CINIFile::Load(const wchar_t* path, uint32_t defaultType) {
  try {
    // Set before reading, so after a failed load a Save without a path still goes to this file.
    m_Path = OrEmpty(path);
    std::string bytes;
    if (!ReadWholeFile(m_Path, bytes)) return false;
    // Kept so that a Save without an encoding writes in the one found here.
    m_Encoding = CTextEncoding::DetectBom(bytes, defaultType);
    CDecodeResult decoded = MultiByteToWide(bytes, m_Encoding);
    if (!decoded.success) return false;
    // The swap frees the raw bytes before parsing, as clear might keep the memory.
    std::string().swap(bytes);
    Parse(decoded.text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // what was merged so far stays
  } catch (const std::length_error&) {
    return false;
  }
}

bool CINIFile::Save(const wchar_t* path) { return Save(m_Encoding, path); }

// The file is replaced only after a complete write (WholeFile.h); every failure keeps the
// Windows error that caused it.
bool CINIFile::Save(const CTextEncoding& encoding, const wchar_t* path) {
  try {
    CEncodeResult encoded = WideToMultiByte(ToText(), encoding);
    // A character the encoding can't hold fails the save before the file is touched, instead of
    // being written altered.
    if (!encoded.success || encoded.lossy) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return false;
    }
    // A null path means the remembered one; an empty path is not a substitute for it and fails
    // below.
    const std::wstring target = path ? std::wstring(path) : m_Path;
    if (target.empty()) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    if (ReplaceWholeFile(target, encoded.bytes) != kFileReplaced) return false;  // its error kept
    // The new path is remembered after success alone, so a failed save elsewhere leaves the old
    // target. The encoding passed in is not remembered.
    if (path) m_Path = target;
    return true;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  } catch (const std::length_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}
