/*
 * Reads a whole file into a string, and replaces a file by way of a temporary one beside it.
 * ReadWholeFile sizes the string from the open handle and fills it piece by piece. Both
 * ReplaceWholeFile functions here end in the one that pulls pieces from a CFilePieceSource:
 * WritePieces writes and flushes them, the temporary file's handle goes out of scope, and then
 * MoveFileExW puts the new file over the target.
 */
#include "foundation/WholeFile.h"

#include <windows.h>

#include <cstdint>
#include <new>

#include "foundation/Handle.h"

namespace {

// One ReadFile or WriteFile call moves at most a DWORD of bytes.
const size_t kPieceLimit = size_t(1) << 30;

// The limit of 1 GiB fits a DWORD, so the cast loses nothing even where size_t has 64 bits.
DWORD PieceSize(size_t left) { return DWORD(left > kPieceLimit ? kPieceLimit : left); }

// Writes the source's pieces and flushes them; false with the Windows error set.
bool WritePieces(HANDLE file, CFilePieceSource& source) {
  for (;;) {
    CFilePiece piece = {nullptr, 0};
    if (!source.Next(piece)) return false;
    if (piece.size == 0) break;
    const char* data = static_cast<const char*>(piece.data);
    for (size_t done = 0; done < piece.size;) {
      DWORD written = 0;
      if (!WriteFile(file, data + done, PieceSize(piece.size - done), &written, nullptr))
        return false;
      // A call that succeeds but moves no bytes would keep this loop going forever, so it counts
      // as a write error.
      if (written == 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      done += written;
    }
  }
  return FlushFileBuffers(file) != FALSE;
}

// Refers to the caller's array without copying it, so the array and its bytes must outlive the
// source. Sizes 0, 5, 0 give the 5-byte piece and then the end.
class CPieceArray : public CFilePieceSource {
public:
  CPieceArray(const CFilePiece* pieces, size_t count) : m_Pieces(pieces), m_Left(count) {}
  bool Next(CFilePiece& piece) override {
    // A piece of size 0 ends a source, so empty ones are passed over.
    while (m_Left != 0 && m_Pieces->size == 0) Skip();
    piece = m_Left != 0 ? *m_Pieces : CFilePiece{nullptr, 0};
    if (m_Left != 0) Skip();
    return true;
  }

private:
  void Skip() {
    ++m_Pieces;
    --m_Left;
  }

  const CFilePiece* m_Pieces;
  size_t m_Left;
};

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes, size_t padding) {
  bytes.clear();
  CHandle<CIHVHandleTraits> file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  // Tested before the casts to size_t, which could cut a larger size in a 32-bit build.
  if (size.QuadPart < 0 || uint64_t(size.QuadPart) > kMaxWholeFileBytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  try {
    bytes.resize(size_t(size.QuadPart) + padding);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  const size_t wanted = size_t(size.QuadPart);
  size_t done = 0;
  while (done < wanted) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), &bytes[done], PieceSize(wanted - done), &got, nullptr)) {
      bytes.clear();
      return false;
    }
    if (got == 0) break;  // the file shrank while it was read
    done += got;
  }
  // Takes out just the unread gap, so the padding zeros move up behind the last byte read. With
  // size 10, padding 2 and 6 bytes read, 4 bytes go and 8 stay.
  if (done < wanted) bytes.erase(done, wanted - done);
  return true;
}

std::wstring WholeFileTemporaryPath(const std::wstring& path) {
  return path + L".quorvel-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

EFileReplace ReplaceWholeFile(const std::wstring& path, const CFilePiece* pieces, size_t count) {
  CPieceArray source(pieces, count);
  return ReplaceWholeFile(path, source);
}

EFileReplace ReplaceWholeFile(const std::wstring& path, CFilePieceSource& source) {
  // A read-only file is not replaced, just as it could not be opened for writing.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return kFileNotCreated;
  }
  const std::wstring temporary = WholeFileTemporaryPath(path);
  bool written;
  DWORD error = ERROR_SUCCESS;
  {
    CHandle<CIHVHandleTraits> file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return kFileNotCreated;
    written = WritePieces(file.Get(), source);
    // Kept in a variable because closing the handle and DeleteFileW can both change the thread's
    // last error.
    if (!written) error = GetLastError();
    if (!file.Release(true, true) && written) {
      written = false;
      error = GetLastError();
    }
  }
  if (written) {
    if (MoveFileExW(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return kFileReplaced;
    error = GetLastError();
  }
  DeleteFileW(temporary.c_str());
  SetLastError(error);
  return kFileNotWritten;
}
