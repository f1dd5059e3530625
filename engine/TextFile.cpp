#include "engine/TextFile.h"

#include <io.h>

#include "engine/TextUtils.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"
#include "foundation/WholeFile.h"

namespace NQuorvel {

namespace {

void AppendFileError(CErrorText& error, UINT id, const std::wstring& path, uint32_t type) {
  CText message(id, L"");
  message.ReplaceMany({{L"[FILEPATH]", path}, {L"[ENCODING]", GetEncodingDisplayName(type)}});
  AppendErrorLine(error, message.GetString());
}

}  // namespace

bool ParseEncodingName(const std::wstring& keyword, uint32_t& type, bool& encodingGiven) {
  static const struct {
    const wchar_t* keyword;
    uint32_t type;
  } kKeywords[] = {{L"ascii", kEncodingAscii},
                   {L"utf8", kEncodingUtf8},
                   {L"utf16", kEncodingUtf16},
                   {L"utf16le", kEncodingUtf16},
                   {L"utf16be", kEncodingUtf16BE}};
  if (EqualsNoCase(keyword, L"auto")) {
    encodingGiven = false;
    return true;
  }
  encodingGiven = true;
  for (const auto& k : kKeywords) {
    if (EqualsNoCase(keyword, k.keyword)) {
      type = k.type;
      return true;
    }
  }
  return false;
}

namespace {

// A name that holds U+0000 names no file: every system call would see only the part before
// it, a different file. Such paths stay unresolved and are refused by the reader and writer.
bool NamesNoFile(const std::wstring& path) { return path.find(L'\0') != std::wstring::npos; }

}  // namespace

std::wstring ResolvePath(const std::wstring& path, const std::wstring& base) {
  std::wstring result = path;
  if (path.size() >= 2 && path[0] == L'\\' && path[1] != L'\\') {
    if (base.empty()) {
      result = path.substr(1);
    } else {
      size_t end = base.find_last_not_of(L'\\');
      result = (end == std::wstring::npos ? base : base.substr(0, end + 1)) + path;
    }
  }
  if (!NamesNoFile(result)) MakeFullPath(result);
  return result;
}

CErrorText ReadTextFile(const std::wstring& path, std::wstring& text, bool skipIfMissing,
                        CTextEncoding& encoding, bool encodingGiven) {
  CErrorText error;
  text.clear();
  bool ok = skipIfMissing && !NamesNoFile(path);
  if (!NamesNoFile(path) && _waccess(path.c_str(), 0) == 0) {
    std::string bytes;
    ok = ReadWholeFile(path, bytes);
    if (ok) {
      encoding = encodingGiven ? CTextEncoding::CheckBom(bytes, encoding.type)
                               : CTextEncoding::DetectBom(bytes, encoding.type);
      CDecodeResult decoded = MultiByteToWide(bytes, encoding);
      ok = decoded.success;
      if (ok) text.swap(decoded.text);
    }
  }
  if (!ok) AppendFileError(error, 40118, path, encoding.type);
  return error;
}

CErrorText WriteTextFile(const std::wstring& path, const std::wstring& text,
                         const CTextEncoding& encoding, bool encodingGiven) {
  CErrorText error;
  if (NamesNoFile(path)) {
    AppendFileError(error, 40127, path, encoding.type);
    return error;
  }
  // A text the ANSI code page cannot hold, without a given encoding, goes to UTF-8 at once
  // instead of being encoded twice.
  const bool toUtf8 = encoding.type == kEncodingAscii && !encodingGiven &&
                      !AnsiCodePageHolds(text.data(), text.size());
  CEncodeResult encoded =
      toUtf8 ? WideToMultiByte(text, kEncodingUtf8, true) : WideToMultiByte(text, encoding);
  if (encoded.success && encoded.lossy) {
    if (encodingGiven) {
      AppendFileError(error, 40126, path, encoding.type);
      return error;
    }
    encoded = WideToMultiByte(text, kEncodingUtf8, true);
  }
  if (!encoded.success) {
    AppendFileError(error, 40128, path, encoding.type);
    return error;
  }
  // A failed write must not destroy the old file.
  if (ReplaceWholeFile(path, encoded.bytes) != kFileReplaced)
    AppendFileError(error, 40127, path, encoding.type);
  return error;
}

}  // namespace NQuorvel
