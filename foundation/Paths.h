// Path helpers.
#pragma once

#include <string>

// The text before the path's last backslash; the whole path when it has none. A file
// directly in a drive's root gives "X:".
std::wstring GetFolderOfPath(const std::wstring& path);

// Replaces the path by its full form (GetFullPathNameW, against the current folder); a
// result of any length is taken whole. False, with the path unchanged, when that fails.
bool MakeFullPath(std::wstring& path);
