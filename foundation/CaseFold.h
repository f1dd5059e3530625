// Case folding for names compared without regard to case: only the letters A-Z and a-z
// change, whatever the locale. Every case-insensitive comparison in the system uses this.
#pragma once

#include <string>

inline wchar_t FoldLowerAZ(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }
inline wchar_t FoldUpperAZ(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }

std::wstring ToLowerCopy(const std::wstring& text);
std::wstring ToLowerCopy(const wchar_t* text);
std::wstring ToUpperCopy(const std::wstring& text);
std::wstring ToUpperCopy(const wchar_t* text);

// True when a and b are equal with A-Z folded.
bool EqualsFoldedAZ(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength);
