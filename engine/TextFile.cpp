#include "engine/TextFile.h"

#include <io.h>
#include <climits>
#include <new>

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

namespace {

// The bytes of a text in a Unicode encoding, made piece by piece as they are written: the
// mark, then pieces of up to kPieceUnits units. A surrogate pair is never split, and every unit
// or pair converts on its own, so the pieces together are the whole text's bytes. UTF-16
// little-endian is the text itself.
class CEncodedPieces : public CFilePieceSource {
public:
  CEncodedPieces(const std::wstring& text, const CTextEncoding& encoding)
      : m_Text(text), m_Encoding(encoding), m_Done(0), m_MarkDone(false), m_Failed(false) {}

  bool Next(CFilePiece& piece) override {
    piece = CFilePiece{nullptr, 0};
    const ByteOrderMark* mark = GetByteOrderMark(m_Encoding.type);
    if (!m_MarkDone) {
      m_MarkDone = true;
      if (m_Encoding.hasBom && mark->length != 0) {
        piece = CFilePiece{mark->bytes, mark->length};
        return true;
      }
    }
    const size_t left = m_Text.size() - m_Done;
    if (left == 0) return true;
    const wchar_t* start = m_Text.data() + m_Done;
    if (m_Encoding.type == kEncodingUtf16) {
      piece = CFilePiece{start, 2 * left};
      m_Done += left;
      return true;
    }
    size_t units = left < kPieceUnits ? left : kPieceUnits;
    if (units < left && start[units - 1] >= 0xD800 && start[units - 1] <= 0xDBFF) ++units;
    try {
      m_Buffer.resize(3 * (kPieceUnits + 1));
    } catch (const std::bad_alloc&) {
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    piece =
        CFilePiece{m_Buffer.data(), EncodeUnicodeInto(start, units, m_Encoding.type, &m_Buffer[0])};
    if (piece.size == 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);  // would end the file
    m_Done += units;
    return true;
  }

  bool Failed() const { return m_Failed; }

private:
  bool Fail(DWORD error) {
    m_Failed = true;
    SetLastError(error);
    return false;
  }

  static const size_t kPieceUnits = 65536;
  const std::wstring& m_Text;
  const CTextEncoding m_Encoding;
  size_t m_Done;
  bool m_MarkDone;
  bool m_Failed;
  std::string m_Buffer;
};

}  // namespace

CErrorText WriteTextFile(const std::wstring& path, const std::wstring& text,
                         const CTextEncoding& encoding, bool encodingGiven) {
  CErrorText error;
  if (NamesNoFile(path) || !GetByteOrderMark(encoding.type)) {
    AppendFileError(error, NamesNoFile(path) ? 40127 : 40128, path, encoding.type);
    return error;
  }
  // The ANSI code page is encoded whole, as a loss must be known before anything is written.
  // A text it cannot hold, without a given encoding, goes to UTF-8 with a mark instead, found
  // without encoding it twice.
  CTextEncoding target = encoding;
  CEncodeResult encoded = {true, std::string(), false};
  if (encoding.type == kEncodingAscii) {
    const bool ansi = encodingGiven || AnsiCodePageHolds(text.data(), text.size());
    if (ansi) encoded = WideToMultiByte(text, encoding);
    if (encoded.success && encoded.lossy && encodingGiven) {
      AppendFileError(error, 40126, path, encoding.type);
      return error;
    }
    if (!ansi || encoded.lossy) target = CTextEncoding(kEncodingUtf8, true);
  }
  // The limit of the whole-text conversion, kept for the pieces.
  if (!encoded.success || (target.type != kEncodingUtf16 && target.type != kEncodingUtf16BE &&
                           text.size() > size_t(INT_MAX - 5) / 4)) {
    AppendFileError(error, 40128, path, encoding.type);
    return error;
  }
  EFileReplace replaced;
  if (target.type == kEncodingAscii) {
    replaced = ReplaceWholeFile(path, encoded.bytes);
  } else {
    CEncodedPieces pieces(text, target);
    replaced = ReplaceWholeFile(path, pieces);
    if (pieces.Failed()) {
      AppendFileError(error, 40128, path, encoding.type);
      return error;
    }
  }
  // A failed write must not destroy the old file.
  if (replaced != kFileReplaced) AppendFileError(error, 40127, path, encoding.type);
  return error;
}

}  // namespace NQuorvel
