// Whole files as bytes for the tests of every test program and the fuzz program, read and
// written without the code under test.
#pragma once

#include <windows.h>

#include <string>

// A whole file's bytes; false when it cannot be opened.
inline bool ReadTestFileBytes(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  CloseHandle(h);
  return true;
}

// The file's bytes, or "(missing)" when it cannot be opened.
inline std::string ReadTestFile(const std::wstring& path) {
  std::string bytes;
  return ReadTestFileBytes(path, bytes) ? bytes : std::string("(missing)");
}

// Creates or replaces the file with the bytes; false when it cannot be written whole.
inline bool WriteTestFile(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() || (WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                              written == bytes.size());
  CloseHandle(h);
  return ok;
}
