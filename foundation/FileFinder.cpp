/*
 * Lists a folder's matching entries by walking a Windows search, whose handle is closed when Find
 * ends.
 */
#include "foundation/FileFinder.h"

#include <windows.h>

#include "foundation/Handle.h"

CFileFinder::CFileFinder() {}

CFileFinder::~CFileFinder() {}

bool CFileFinder::Find(const wchar_t* folder, const wchar_t* pattern) {
  std::wstring prefix(folder ? folder : L"");
  // The same prefix goes before the pattern and each found name; an empty folder stays empty,
  // giving bare names.
  if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
  WIN32_FIND_DATAW data;
  CHandle<CFFHandleTraits> search(
      FindFirstFileW((prefix + (pattern ? pattern : L"")).c_str(), &data));
  if (search.IsNull()) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    m_Files.push_back(prefix + data.cFileName);
  } while (FindNextFileW(search.Get(), &data));
  return true;
}
