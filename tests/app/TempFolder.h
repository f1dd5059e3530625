// A fresh folder under the temporary folder, with helpers for the files of one test; it is
// removed with everything in it when the object goes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class TempFolder {
public:
  explicit TempFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    m_Path = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(m_Path);
    CreateDirectoryW(m_Path.c_str(), NULL);
  }
  ~TempFolder() { RemoveTree(m_Path); }

  const std::wstring& Path() const { return m_Path; }
  std::wstring Path(const std::wstring& name) const { return m_Path + L"\\" + name; }

  bool Write(const std::wstring& name, const std::string& bytes) const {
    HANDLE h = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, NULL);
    CloseHandle(h);
    return ok && written == bytes.size();
  }

  std::string Read(const std::wstring& name) const {
    HANDLE h = CreateFileW(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &read, NULL) && read > 0) bytes.append(buffer, read);
    CloseHandle(h);
    return bytes;
  }

  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring full = folder + L"\\" + name;
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
        else DeleteFileW(full.c_str());
      } while (FindNextFileW(h, &data));
      FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
  }

private:
  std::wstring m_Path;
};
