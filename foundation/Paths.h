// Path helpers.
#pragma once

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
