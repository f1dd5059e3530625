// Scoped change of the process's current folder: the folder that was current before the
// first change is saved and put back by Restore and by the destructor. Failures of the
// system calls are ignored (a folder that cannot be entered leaves the current one).
#pragma once

#include <string>

class CCurDirChanger {
public:
  CCurDirChanger();  // changes nothing yet
  explicit CCurDirChanger(const wchar_t* folder);
  explicit CCurDirChanger(const std::wstring& folder);
  virtual ~CCurDirChanger();

  // Saves the current folder unless one is saved, then enters the folder. nullptr does nothing.
  void Change(const wchar_t* folder);
  void Change(const std::wstring& folder);
  // Enters the folder of the file: the text before the path's last backslash; a drive's
  // root stays the root ("X:\", or "\" for a path directly under the current drive's
  // root). A path without a backslash, or nullptr, does nothing.
  void ChangeToFileDir(const wchar_t* filePath);
  void ChangeToFileDir(const std::wstring& filePath);
  // Enters the saved folder again, when one is saved; it stays saved.
  void Restore();

  CCurDirChanger(const CCurDirChanger&) = delete;
  CCurDirChanger& operator=(const CCurDirChanger&) = delete;

private:
  void SaveCurrentFolder();
  std::wstring m_SavedFolder;  // empty = nothing saved yet
};
