// A fresh folder under the temporary folder for the files of a test, removed with everything
// in it when the object goes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/FileBytes.h"

// The entries of a folder, without "." and ".."; folders end with a backslash.
inline std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += L'\\';
    names.push_back(name);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

// Every file below the folder (in its sub-folders too) whose name ends with the suffix.
inline std::vector<std::wstring> FilesBelow(const std::wstring& folder,
                                            const std::wstring& suffix) {
  std::vector<std::wstring> found;
  for (const std::wstring& name : FolderEntries(folder)) {
    if (name.back() == L'\\') {
      std::vector<std::wstring> inner =
          FilesBelow(folder + L"\\" + name.substr(0, name.size() - 1), suffix);
      found.insert(found.end(), inner.begin(), inner.end());
    } else if (name.size() > suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found.push_back(folder + L"\\" + name);
    }
  }
  return found;
}

class TempFolder {
public:
  // "<temp>\<name>-<process>-<serial>": each object of a process its own folder.
  explicit TempFolder(const wchar_t* name) {
    static unsigned serial = 0;
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    m_Path = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++serial);
    RemoveTree(m_Path);
    CreateDirectoryW(m_Path.c_str(), nullptr);
  }
  ~TempFolder() { RemoveTree(m_Path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& Path() const { return m_Path; }
  std::wstring Path(const std::wstring& name) const { return m_Path + L"\\" + name; }

  bool Write(const std::wstring& name, const std::string& bytes) const {
    return WriteTestFile(Path(name), bytes);
  }
  std::string Read(const std::wstring& name) const { return ReadTestFile(Path(name)); }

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
