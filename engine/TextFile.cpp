#include "engine/TextFile.h"

#include <io.h>

#include <algorithm>

#include "engine/TextUtils.h"
#include "foundation/Handle.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

void AppendFileError(CErrorText& error, UINT id, const std::wstring& path, uint32_t type) {
  CText message(id, L"");
  message.ReplaceMany({{L"[FILEPATH]", path}, {L"[ENCODING]", GetEncodingDisplayName(type)}});
  AppendErrorLine(error, message.GetString());
}

// The whole file's bytes; false when it cannot be opened, sized or read in full, or is too
// large to be held as one text.
bool ReadAllBytes(const std::wstring& path, std::string& bytes) {
  CHandle<CIHVHandleTraits> file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file.IsValid()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  // Conversions take an int count of bytes; beyond that the text cannot be held.
  if (size.QuadPart < 0 || size.QuadPart > 0x7FFFFFF0) return false;
  bytes.resize(size_t(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file.Get(), &bytes[done], chunk, &got, NULL)) return false;
    if (got == 0) break;  // the file shrank while it was read
    done += got;
  }
  bytes.resize(done);
  return true;
}

// A temporary name beside the target, so the final rename stays on one volume.
std::wstring TemporaryPathFor(const std::wstring& path) {
  return path + L".quorvel-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

bool WriteAllBytes(const std::wstring& path, const std::string& bytes) {
  CHandle<CIHVHandleTraits> file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file.IsValid()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, NULL) || written == 0)
      return false;
    done += written;
  }
  return true;
}

}  // namespace

bool ParseEncodingName(const std::wstring& keyword, uint32_t& type, bool& encodingGiven) {
  static const struct {
    const wchar_t* keyword;
    uint32_t type;
  } kKeywords[] = {{L"ascii", kEncodingAscii}, {L"utf8", kEncodingUtf8}, {L"utf16", kEncodingUtf16},
                   {L"utf16le", kEncodingUtf16}, {L"utf16be", kEncodingUtf16BE}};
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
    ok = ReadAllBytes(path, bytes);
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
  CEncodeResult encoded = WideToMultiByte(text, encoding);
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
  // A failed write must not destroy the old file: write beside it, then replace it.
  std::wstring temporary = TemporaryPathFor(path);
  if (!WriteAllBytes(temporary, encoded.bytes) ||
      !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary.c_str());
    AppendFileError(error, 40127, path, encoding.type);
  }
  return error;
}

}  // namespace NQuorvel
