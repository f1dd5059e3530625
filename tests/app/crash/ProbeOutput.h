// The record file of the test probes: texts appended as UTF-8 to the file that the probe's
// first argument names.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace probe_output {

inline std::wstring& File() {
  static std::wstring file;
  return file;
}

inline void Append(const std::wstring& text) {
  int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], size, nullptr,
                        nullptr);
  FILE* f = _wfopen(File().c_str(), L"ab");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace probe_output
