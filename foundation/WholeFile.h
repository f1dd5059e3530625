// Whole files as bytes, with one set of rules for every reader and writer of the program.
// Reading: the file is read up to the size it had when it was opened (one that shrinks
// meanwhile is read as far as it goes), and never a file larger than kMaxWholeFileBytes, the
// byte count the text conversions take. Writing: a file is replaced only after its new bytes
// were written whole and flushed to a temporary file beside it (ReplaceWholeFile).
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
// the temporary file is gone and GetLastError tells why (only where the system's replace took
// the old file away and then failed does the temporary file stay, with the new bytes).
//
// - A target that is not a disk file (the null device, a console, a pipe) is written
//   directly: there is no old content to keep and no folder to put a temporary file in.
// - A disk file is written whole and flushed into a temporary file of its own in the folder
//   of the file it really is (a symbolic link is followed to its target), which then takes
//   its place: ReplaceFileW for an existing file, keeping its attributes, security
//   descriptor and creation time (copied first as well, for file systems whose replace does
//   not), a move for a new one. Only the name written through gets the new content: other
//   hard links of the file keep the old one, as a failed write must not touch them.
// - A read-only file is never replaced.
// - Before the first write into a folder, stale temporary files of killed runs are removed
//   there (RemoveStaleTemporaryFiles).
EFileReplace ReplaceWholeFile(const std::wstring& path, CFilePieceSource& source);
EFileReplace ReplaceWholeFile(const std::wstring& path, const CFilePiece* pieces, size_t count);
inline EFileReplace ReplaceWholeFile(const std::wstring& path, const std::string& bytes) {
  const CFilePiece piece = {bytes.data(), bytes.size()};
  return ReplaceWholeFile(path, &piece, 1);
}

// Temporary files are named "~Quorvel-", eight hexadecimal digits and ".tmp": short, so that
// every folder that can hold the target can hold it too, and recognisable.
extern const wchar_t kTemporaryFilePrefix[];
bool IsTemporaryFileName(const std::wstring& name);

// A temporary file last written longer ago than this is no longer being written: its writer
// holds it open from creation until just before the final move.
const unsigned kStaleTemporaryFileSeconds = 60;

// Removes the temporary files (by name) in the folder that no process holds open and that
// were last written more than kStaleTemporaryFileSeconds ago: what a killed writer left.
// Returns how many were removed.
size_t RemoveStaleTemporaryFiles(const std::wstring& folder);
