// Whole text files in the four encodings, the encoding keywords, and paths resolved
// against the base path.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ErrorText.h"
#include "foundation/TextEncoding.h"

namespace NQuorvel {

// "auto" clears encodingGiven and keeps the type; "ascii", "utf8", "utf16", "utf16le" and
// "utf16be" set both; any other word sets encodingGiven and returns false.
bool ParseEncodingName(const std::wstring& keyword, uint32_t& type, bool& encodingGiven);

// A path with one leading backslash is joined to the base (or loses the backslash when the
// base is empty); the result is made full against the current folder.
std::wstring ResolvePath(const std::wstring& path, const std::wstring& base);

// Reads the whole file. encoding: in, the default or given type; out, what was found. A
// missing file is a success with an empty text when skipIfMissing is set.
CErrorText ReadTextFile(const std::wstring& path, std::wstring& text, bool skipIfMissing,
                        CTextEncoding& encoding, bool encodingGiven);

// Writes the text in the encoding's type (with its mark when hasBom). Without encodingGiven
// a text the ANSI code page cannot hold is written as UTF-8 with a mark instead. The old
// file is replaced only once the whole text was written.
CErrorText WriteTextFile(const std::wstring& path, const std::wstring& text,
                         const CTextEncoding& encoding, bool encodingGiven);

}  // namespace NQuorvel
