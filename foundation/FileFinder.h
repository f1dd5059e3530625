// File search: the full paths of the entries that match a pattern in a folder.
#pragma once

#include <string>
#include <vector>

class CFileFinder {
public:
  CFileFinder();
  virtual ~CFileFinder();

  // Appends folder + name of every entry matching the pattern, in the order the system
  // reports them, folders and "." and ".." included. Nothing matching is a success; a
  // missing folder or another error is false. The list is never cleared.
  bool Find(const wchar_t* folder, const wchar_t* pattern);
  const std::vector<std::wstring>& GetFiles() const { return m_Files; }

private:
  std::vector<std::wstring> m_Files;
};
