#include "foundation/Paths.h"

#include <windows.h>

std::wstring GetFolderOfPath(const std::wstring& path) {
  size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

// GetFullPathNameW answers the size it needs, NUL included, when the buffer is too small;
// the buffer grows until the result fits.
bool MakeFullPath(std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(buffer.size()), &buffer[0], NULL);
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      path.swap(buffer);
      return true;
    }
    buffer.assign(length > buffer.size() ? length : 2 * buffer.size(), L'\0');
  }
}
