#include "foundation/Paths.h"

#include <windows.h>

#include "foundation/Handle.h"

std::wstring GetFolderOfPath(const std::wstring& path) {
  size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

// GetFullPathNameW answers the size it needs, NUL included, when the buffer is too small;
// the buffer grows until the result fits.
bool MakeFullPath(std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(buffer.size()), &buffer[0], nullptr);
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      path.swap(buffer);
      return true;
    }
    buffer.assign(length > buffer.size() ? length : 2 * buffer.size(), L'\0');
  }
}

namespace {

// The identity of what the path names; false when it cannot be opened or asked. Opened only
// to read its attributes, sharing everything, so a file that others hold open is found too.
bool GetFileInformation(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
  CHandle<CIHVHandleTraits> file(CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.IsValid() && GetFileInformationByHandle(file.Get(), &info);
}

}  // namespace

bool GetFileIdentity(const std::wstring& path, CFileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformation(path, info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool IsSameFile(const std::wstring& first, const std::wstring& second) {
  CFileIdentity a, b;
  return GetFileIdentity(first, a) && GetFileIdentity(second, b) && a.volume == b.volume &&
         a.index == b.index;
}
