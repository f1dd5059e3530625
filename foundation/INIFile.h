// The INI model: a settings file kept in memory as sections of named text settings, read in
// any of the four text encodings and written back whole. Names match without regard to case
// (only A-Z fold), keep the spelling they were first written with, and are ordered by key.
// There are no comments, quotes, escapes or continuation lines.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TextEncoding.h"

// The key of a section or setting name: a copy with only A-Z lower-cased.
std::wstring MakeIniKey(const std::wstring& name);
std::wstring MakeIniKey(const wchar_t* name);

// The text without spaces and tabs at either end.
std::wstring TrimBlanks(const std::wstring& text);
// The lines of the text, cut at every run of CR and LF, each trimmed of blanks; empty lines
// are dropped.
std::vector<std::wstring> SplitLines(const std::wstring& text);

class CINISetting {
public:
  explicit CINISetting(const std::wstring& name);
  virtual ~CINISetting();

  const std::wstring& GetName() const { return m_Name; }

  // Every getter gives its default when the value is empty.
  std::wstring GetValue(const wchar_t* defaultValue) const;
  std::wstring GetValue(const std::wstring& defaultValue) const;
  long GetLong(long defaultValue) const;                     // _wtol
  unsigned long GetULong(unsigned long defaultValue) const;  // wcstoul, radix 10
  int64_t GetInt64(int64_t defaultValue) const;
  uint64_t GetUInt64(uint64_t defaultValue) const;
  double GetDouble(double defaultValue) const;  // _wtof
  // By the first character: 0 F N f n false, 1 T Y t y true, anything else the default.
  bool GetBool(bool defaultValue) const;

  void SetValue(const wchar_t* value);  // nullptr stores the empty text
  void SetValue(const std::wstring& value);
  void SetLong(long value);  // decimal
  void SetULong(unsigned long value);
  void SetInt64(int64_t value);
  void SetUInt64(uint64_t value);
  void SetDouble(double value);  // "%.8f"
  void SetBool(bool value);      // "y" or "n"

  CINISetting(const CINISetting&) = delete;
  CINISetting& operator=(const CINISetting&) = delete;

private:
  std::wstring m_Name;
  std::wstring m_Value;
};

class CINISection {
public:
  explicit CINISection(const std::wstring& name);
  virtual ~CINISection();

  const std::wstring& GetName() const { return m_Name; }

  // The setting of that name in any case; a missing one is created under this spelling
  // when create is set, else nullptr. The pointer lives until the section is destroyed or
  // DeleteAllSettings runs.
  CINISetting* GetSetting(const wchar_t* name, bool create);
  CINISetting* GetSetting(const std::wstring& name, bool create);
  bool HasSetting(const wchar_t* name) const;
  bool HasSetting(const std::wstring& name) const;
  void DeleteAllSettings();

  // The settings in key order as name=value: mode 2 "[name]" with CR LF before each
  // setting; mode 1 the settings joined by CR LF; mode 0 each setting followed by a NUL.
  std::wstring ToText(int mode) const;

  CINISection(const CINISection&) = delete;
  CINISection& operator=(const CINISection&) = delete;

private:
  std::wstring m_Name;
  std::map<std::wstring, std::unique_ptr<CINISetting>> m_Settings;
};

class CINIFile {
public:
  CINIFile();  // empty path, ASCII without mark, no sections
  virtual ~CINIFile();

  // Stores the path, reads the whole file and merges its sections into the model (nothing
  // held is cleared). The mark found, else the default type, becomes the stored encoding
  // once the file was read whole. True when it was opened, read whole and decoded.
  bool Load(const wchar_t* path, uint32_t defaultType);
  // Writes the whole model in the encoding to the path (nullptr = the stored path); a named
  // path becomes the stored one after success. The text goes to a new file beside the
  // target, which then replaces it, so a failed save leaves the old file as it was. False
  // for a failed or lossy encoding or any file error (the last Windows error tells which).
  bool Save(const CTextEncoding& encoding, const wchar_t* path);
  bool Save(const wchar_t* path);  // in the stored encoding

  // The section of that name in any case; see CINISection::GetSetting.
  CINISection* GetSection(const wchar_t* name, bool create);
  CINISection* GetSection(const std::wstring& name, bool create);
  bool HasSection(const wchar_t* name) const;
  bool HasSection(const std::wstring& name) const;

  // The sections in key order, each in mode 2, separated by an empty line; no final break.
  std::wstring ToText() const;
  // Merges INI text into the model, as Load does with the decoded file.
  void Parse(const std::wstring& text);

  const std::wstring& GetPath() const { return m_Path; }
  const CTextEncoding& GetEncoding() const { return m_Encoding; }

  CINIFile(const CINIFile&) = delete;
  CINIFile& operator=(const CINIFile&) = delete;

private:
  std::wstring m_Path;
  CTextEncoding m_Encoding;
  std::map<std::wstring, std::unique_ptr<CINISection>> m_Sections;
};
