// Path helpers.
#pragma once

#include <cstdint>
#include <string>

// The text before the path's last backslash; the whole path when it has none. A file
// directly in a drive's root gives "X:".
std::wstring GetFolderOfPath(const std::wstring& path);

// Replaces the path by its full form (GetFullPathNameW, against the current folder); a
// result of any length is taken whole. False, with the path unchanged, when that fails.
bool MakeFullPath(std::wstring& path);

// True when both paths name one existing file or folder: the file system's own identity of
// what each names (volume serial number and file index) is compared, so relative and full
// paths, other case, short names and a second name (hard link) of a file all count as the
// same. False when either cannot be opened: a file that does not exist is no other file.
bool IsSameFile(const std::wstring& first, const std::wstring& second);

// The file system's identity of a file or folder: the same for every name of it.
struct CFileIdentity {
  uint32_t volume;
  uint64_t index;
  bool operator<(const CFileIdentity& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};

// The identity of what the path names; false when it cannot be opened or asked.
bool GetFileIdentity(const std::wstring& path, CFileIdentity& identity);
