// Whole files as bytes, with one set of rules for every reader and writer of the program.
// Reading: the file is read up to the size it had when it was opened (one that shrinks
// meanwhile is read as far as it goes), and never a file larger than kMaxWholeFileBytes, the
// byte count the text conversions take. Writing: a file is replaced only after its new bytes
// were written whole and flushed to a temporary file beside it, which then takes its place in
// one move; a read-only file is never replaced.
#pragma once

#include <cstddef>
#include <string>

const size_t kMaxWholeFileBytes = 0x7FFFFFF0;

// The file's bytes, then `padding` zero bytes (counted in the size: for readers that need a
// terminator of more than one byte); false (GetLastError tells why) when it cannot be
// opened, sized or read, or is larger than the limit.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, size_t padding = 0);

// Bytes written one after another into the file.
struct CFilePiece {
  const void* data;
  size_t size;
};

enum EFileReplace {
  kFileReplaced = 0,
  kFileNotCreated,  // the temporary file cannot be created, or the target is read-only
  kFileNotWritten,  // writing, flushing or the final move failed
};

// Hands out a file's bytes piece by piece, so that they need not be held whole.
class CFilePieceSource {
public:
  virtual ~CFilePieceSource() {}
  // The next piece (valid until the next call), or one of size 0 at the end; false when the
  // bytes cannot be made, with the Windows error set.
  virtual bool Next(CFilePiece& piece) = 0;
};

// Replaces (or creates) the file with the pieces. After a failure the old file is as it was,
// the temporary file is gone and GetLastError tells why.
EFileReplace ReplaceWholeFile(const std::wstring& path, CFilePieceSource& source);
EFileReplace ReplaceWholeFile(const std::wstring& path, const CFilePiece* pieces, size_t count);
inline EFileReplace ReplaceWholeFile(const std::wstring& path, const std::string& bytes) {
  const CFilePiece piece = {bytes.data(), bytes.size()};
  return ReplaceWholeFile(path, &piece, 1);
}

// "<path>.quorvel-<process id>.tmp": beside the target, so that the move stays on one volume.
std::wstring WholeFileTemporaryPath(const std::wstring& path);
