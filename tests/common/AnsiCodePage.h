// The system's own conversions in the thread's ANSI code page, for tests that must hold under
// any ANSI code page (the suites run under 1252, 1251 and 932): what the program's converter
// is compared with.
#pragma once

#include <windows.h>

#include <string>

// The number of the thread's ANSI code page (what CP_THREAD_ACP stands for).
inline UINT ThreadAnsiCodePage() {
  CPINFOEXW info;
  return GetCPInfoExW(CP_THREAD_ACP, 0, &info) ? info.CodePage : 0;
}

// The text's bytes in the thread's ANSI code page, without look-alikes; lossy tells that the
// code page lacks a character of it.
inline std::string SystemAnsiBytes(const std::wstring& text, bool* lossy = nullptr) {
  std::string bytes(4 * text.size() + 1, '\0');
  BOOL usedDefault = FALSE;
  const int count = text.empty() ? 0
                                 : WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS,
                                                       text.data(), int(text.size()), &bytes[0],
                                                       int(bytes.size()), nullptr, &usedDefault);
  bytes.resize(count > 0 ? size_t(count) : 0);
  if (lossy) *lossy = usedDefault != FALSE;
  return bytes;
}

// True when the thread's ANSI code page holds every character of the text.
inline bool SystemAnsiHolds(const std::wstring& text) {
  bool lossy = false;
  SystemAnsiBytes(text, &lossy);
  return !lossy;
}

// The text of bytes in the thread's ANSI code page; false when a byte sequence is invalid
// there (the empty byte string is valid).
inline bool SystemAnsiText(const std::string& bytes, std::wstring& text) {
  text.assign(bytes.size() + 1, L'\0');
  const int count = bytes.empty()
                        ? 0
                        : MultiByteToWideChar(CP_THREAD_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                              int(bytes.size()), &text[0], int(text.size()));
  text.resize(count > 0 ? size_t(count) : 0);
  return bytes.empty() || count > 0;
}

// Letters beyond ASCII that the thread's ANSI code page holds, for texts that must survive it:
// "é€§" under 1252, "Ж€§" under 1251, "Жあ中Ω§" under 932.
inline std::wstring AnsiSampleLetters() {
  std::wstring letters;
  for (wchar_t c : std::wstring(L"\u00E9\u0416\u3042\u4E2D\u03A9\u20AC\u00A7"))
    if (SystemAnsiHolds(std::wstring(1, c))) letters += c;
  return letters;
}
