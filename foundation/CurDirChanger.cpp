#include "foundation/CurDirChanger.h"

#include <windows.h>

CCurDirChanger::CCurDirChanger() {}

CCurDirChanger::CCurDirChanger(const wchar_t* folder) { Change(folder); }

CCurDirChanger::CCurDirChanger(const std::wstring& folder) { Change(folder.c_str()); }

CCurDirChanger::~CCurDirChanger() { Restore(); }

// GetCurrentDirectoryW answers the size it needs, NUL included, when the buffer is too
// small; the buffer grows until the folder fits, so a long folder is never cut.
void CCurDirChanger::SaveCurrentFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetCurrentDirectoryW(DWORD(buffer.size()), &buffer[0]);
    if (length == 0) return;  // nothing saved: a later change tries again
    if (length < buffer.size()) {
      buffer.resize(length);
      m_SavedFolder.swap(buffer);
      return;
    }
    buffer.assign(length > buffer.size() ? length : 2 * buffer.size(), L'\0');
  }
}

void CCurDirChanger::Change(const wchar_t* folder) {
  if (!folder) return;
  if (m_SavedFolder.empty()) SaveCurrentFolder();
  SetCurrentDirectoryW(folder);
}

void CCurDirChanger::Change(const std::wstring& folder) { Change(folder.c_str()); }

void CCurDirChanger::ChangeToFileDir(const wchar_t* filePath) {
  if (!filePath) return;
  std::wstring folder(filePath);
  size_t slash = folder.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  // "X:" alone would name the drive's remembered folder, "" no folder at all: keep the
  // backslash that makes either the root.
  if (slash == 0 || folder[slash - 1] == L':') folder.resize(slash + 1);
  else folder.resize(slash);
  Change(folder.c_str());
}

void CCurDirChanger::ChangeToFileDir(const std::wstring& filePath) {
  ChangeToFileDir(filePath.c_str());
}

void CCurDirChanger::Restore() {
  if (!m_SavedFolder.empty()) SetCurrentDirectoryW(m_SavedFolder.c_str());
}
