#include "foundation/WholeFile.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <new>
#include <set>

#include "foundation/Handle.h"
#include "foundation/Paths.h"

namespace {

// One ReadFile or WriteFile call moves at most a DWORD of bytes.
const size_t kPieceLimit = size_t(1) << 30;

// The limit of 1 GiB fits a DWORD, so the cast loses nothing even where size_t has 64 bits.
DWORD PieceSize(size_t left) { return DWORD(left > kPieceLimit ? kPieceLimit : left); }

// Writes the source's pieces and flushes them when asked; false with the Windows error set.
bool WritePieces(HANDLE file, CFilePieceSource& source, bool flush) {
  for (;;) {
    CFilePiece piece = {nullptr, 0};
    if (!source.Next(piece)) return false;
    if (piece.size == 0) break;
    const char* data = static_cast<const char*>(piece.data);
    for (size_t done = 0; done < piece.size;) {
      DWORD written = 0;
      if (!WriteFile(file, data + done, PieceSize(piece.size - done), &written, nullptr))
        return false;
      if (written == 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      done += written;
    }
  }
  return !flush || FlushFileBuffers(file) != FALSE;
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

const wchar_t kTemporaryFilePrefix[] = L"~Quorvel-";

namespace {

const size_t kPrefixLength = sizeof kTemporaryFilePrefix / sizeof kTemporaryFilePrefix[0] - 1;
const size_t kTemporaryNameLength = kPrefixLength + 8 + 4;

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// The path in the form that the file functions take beyond MAX_PATH characters; paths of
// other forms (already prefixed, devices, relative) stay as they are.
std::wstring LongForm(const std::wstring& path) {
  if (path.size() < MAX_PATH - 12) return path;
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
  if (path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
      path[2] != L'.')
    return L"\\\\?\\UNC\\" + path.substr(2);
  return path;
}

// The full path of the file the handle is open on, symbolic links resolved; empty when the
// system cannot tell.
std::wstring FinalPathOf(HANDLE file) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, &buffer[0], DWORD(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::wstring();
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.assign(length + 1, L'\0');
  }
}

// A name nobody has used yet: the process id, the time and a counter mixed, never twice the
// same in one process.
std::wstring NextTemporaryName() {
  static unsigned long counter = 0;
  unsigned long value = (GetCurrentProcessId() << 16) ^ GetTickCount() ^ (++counter * 0x9E3779B9UL);
  value ^= value >> 15;
  wchar_t name[kTemporaryNameLength + 1];
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  wmemcpy(name, kTemporaryFilePrefix, kPrefixLength);
  for (int i = 0; i < 8; ++i) name[kPrefixLength + i] = kDigits[(value >> (28 - 4 * i)) & 0xF];
  wmemcpy(name + kPrefixLength + 8, L".tmp", 5);
  return name;
}

// Creates a new temporary file in the folder (a path part ending with its separator),
// open for writing and held so that no cleaner takes it.
HANDLE CreateTemporaryFile(const std::wstring& folder, std::wstring& temporary) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    temporary = LongForm(folder + NextTemporaryName());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// What the target is before it is written.
struct CTarget {
  std::wstring path;  // the file to replace or create: links followed where there is a file
  bool exists;
  bool isFolder;
  FILETIME created;
};

// Opens an existing target for writing when it is no disk file (returned, with `direct`);
// otherwise finds the file it really is.
HANDLE ExamineTarget(const std::wstring& full, CTarget& target, bool& direct) {
  direct = false;
  target.path = full;
  target.exists = false;
  target.isFolder = false;
  target.created = FILETIME{0, 0};
  // A device or pipe takes only one open, so the first is the one to write through.
  HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
    direct = true;
    return file;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // Read-only, locked or a folder: only asked what it is.
  CHandle<CIHVHandleTraits> probe(CreateFileW(
      full.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (probe.IsValid() && GetFileInformationByHandle(probe.Get(), &info)) {
    target.exists = true;
    target.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    target.created = info.ftCreationTime;
    const std::wstring real = FinalPathOf(probe.Get());
    if (!real.empty()) target.path = real;
  } else {
    target.exists = GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  return INVALID_HANDLE_VALUE;
}

// Gives the new file what the old one had that a replace may not carry over: its attributes
// (read-only aside: such a file is never replaced) and its access rights.
void CopyFileProperties(const std::wstring& from, const std::wstring& to) {
  const DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0)
    SetFileAttributesW(to.c_str(), attributes & kKept);
  DWORD size = 0;
  GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  if (size == 0) return;
  std::string descriptor(size, '\0');
  if (GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, &descriptor[0], size, &size))
    SetFileSecurityW(to.c_str(), DACL_SECURITY_INFORMATION, &descriptor[0]);
}

// Whether the file may be renamed now: nobody holds it without sharing its deletion.
bool CanBeRenamed(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The folders cleaned in this process: once each is enough.
bool FirstWriteInto(const std::wstring& folder) {
  static std::set<std::wstring> done;
  return done.insert(folder).second;
}

// The written temporary file takes the target's place; false with the Windows error set, and
// `keep` set when the temporary file now holds the only copy of any content.
bool MoveIntoPlace(const std::wstring& temporary, const CTarget& target, bool& keep) {
  keep = false;
  const std::wstring destination = LongForm(target.path);
  if (!target.exists)
    return MoveFileExW(temporary.c_str(), destination.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  CopyFileProperties(destination, temporary);
  // ReplaceFileW moves the old file away first and, on some systems, leaves a file behind
  // when that fails: a file that another program holds without letting it be renamed is
  // refused before.
  if (!CanBeRenamed(destination)) return false;
  SetLastError(ERROR_SUCCESS);
  if (ReplaceFileW(destination.c_str(), temporary.c_str(), nullptr,
                   REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  const DWORD error = GetLastError();
  // Without a backup name, a replace that could not move the new file in may already have
  // removed the old one: the new one must take its place, or at least stay.
  if (GetFileAttributesW(destination.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    keep = true;
  }
  SetLastError(error);
  return false;
}

EFileReplace WriteDirectly(HANDLE device, CFilePieceSource& source) {
  CHandle<CIHVHandleTraits> file(device);
  // Devices and pipes have nothing to flush to; a pipe's flush would wait for its reader.
  if (!WritePieces(file.Get(), source, false)) return kFileNotWritten;
  return file.Release(true, true) ? kFileReplaced : kFileNotWritten;
}

}  // namespace

bool IsTemporaryFileName(const std::wstring& name) {
  if (name.size() != kTemporaryNameLength) return false;
  if (_wcsnicmp(name.c_str(), kTemporaryFilePrefix, kPrefixLength) != 0) return false;
  for (size_t i = kPrefixLength; i < kPrefixLength + 8; ++i)
    if (!IsHexDigit(name[i])) return false;
  return _wcsicmp(name.c_str() + kPrefixLength + 8, L".tmp") == 0;
}

size_t RemoveStaleTemporaryFiles(const std::wstring& folder) {
  std::wstring base = folder;
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/' && base.back() != L':')
    base += L'\\';
  WIN32_FIND_DATAW data;
  CHandle<CFFHandleTraits> search(
      FindFirstFileW(LongForm(base + kTemporaryFilePrefix + L"*.tmp").c_str(), &data));
  if (!search.IsValid()) return 0;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG nowTicks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const ULONGLONG margin = ULONGLONG(kStaleTemporaryFileSeconds) * 10000000;
  size_t removed = 0;
  do {
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ||
        !IsTemporaryFileName(data.cFileName))
      continue;
    const ULONGLONG written =
        (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    if (written + margin > nowTicks) continue;  // a writer may be about to move it
    // Opened without any sharing: this fails while any process holds the file open.
    HANDLE file = CreateFileW(LongForm(base + data.cFileName).c_str(), DELETE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    ++removed;
  } while (FindNextFileW(search.Get(), &data));
  return removed;
}

EFileReplace ReplaceWholeFile(const std::wstring& path, const CFilePiece* pieces, size_t count) {
  CPieceArray source(pieces, count);
  return ReplaceWholeFile(path, source);
}

EFileReplace ReplaceWholeFile(const std::wstring& path, CFilePieceSource& source) {
  std::wstring full = path;
  if (path.empty() || !MakeFullPath(full)) {
    SetLastError(ERROR_INVALID_NAME);
    return kFileNotCreated;
  }
  CTarget target;
  bool direct = false;
  HANDLE device = ExamineTarget(full, target, direct);
  if (direct) return WriteDirectly(device, source);
  if (target.isFolder) {
    SetLastError(ERROR_ACCESS_DENIED);
    return kFileNotWritten;
  }
  // A read-only file is not replaced, just as it could not be opened for writing.
  const DWORD attributes = GetFileAttributesW(target.path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return kFileNotCreated;
  }
  // The path is a full one (MakeFullPath, or the file a link leads to), so it has a folder.
  const std::wstring folder = GetFolderOfPath(target.path) + L'\\';
  if (FirstWriteInto(folder)) RemoveStaleTemporaryFiles(folder);
  std::wstring temporary;
  bool written;
  DWORD error = ERROR_SUCCESS;
  {
    CHandle<CIHVHandleTraits> file(CreateTemporaryFile(folder, temporary));
    if (!file.IsValid()) return kFileNotCreated;
    written = WritePieces(file.Get(), source, true);
    if (!written) error = GetLastError();
    if (written && target.exists) SetFileTime(file.Get(), &target.created, nullptr, nullptr);
    if (!file.Release(true, true) && written) {
      written = false;
      error = GetLastError();
    }
  }
  bool keep = false;
  if (written) {
    written = MoveIntoPlace(temporary, target, keep);
    if (written) return kFileReplaced;
    error = GetLastError();
    if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;  // some replaces fail silently
  }
  if (!keep) {
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary.c_str());
  }
  SetLastError(error);
  return kFileNotWritten;
}
