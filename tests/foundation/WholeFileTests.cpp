// The one whole-file reader and replacing writer behind the settings file, the template
// files and the XML files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/WholeFile.h"
#include "tests/common/TempFolder.h"

namespace {

// sizeof counts the whole literal, so bytes after an embedded zero are kept and only the closing
// zero is dropped: BYTES("a\0b\xFF") holds 4 bytes, where a plain std::string made from the same
// literal would stop after "a". It works on literals only; for a pointer sizeof would give the
// size of the pointer.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

// Padding asks for that many zero bytes after the contents: the 4 bytes of bytes.bin with a
// padding of 2 come back as 6, and an empty file with 4 comes back as 4 zeros. An empty file is a
// success, while a missing file and a folder are failures.
TEST(WholeFile, Reads) {
  TempFolder folder(L"quorvel-wholefile-read");
  folder.Write(L"empty", "");
  folder.Write(L"bytes.bin", BYTES("a\0b\xFF"));
  CreateDirectoryW(folder.Path(L"dir").c_str(), nullptr);
  struct Case {
    const wchar_t* name;
    size_t padding;
    bool ok;
    std::string bytes;
  } cases[] = {
      {L"missing", 0, false, ""},
      {L"dir", 0, false, ""},
      {L"empty", 0, true, ""},
      {L"empty", 4, true, BYTES("\0\0\0\0")},
      {L"bytes.bin", 0, true, BYTES("a\0b\xFF")},
      {L"bytes.bin", 2, true, BYTES("a\0b\xFF\0\0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::string(c.name, c.name + wcslen(c.name)) << " +" << c.padding);
    // The string starts non-empty so that a reader which appended to it, or left it alone on
    // failure, would be caught: failed reads are expected to hand back an empty string.
    std::string bytes = "stale";
    EXPECT_EQ(ReadWholeFile(folder.Path(c.name), bytes, c.padding), c.ok);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// A file that the test holds open without sharing, as another program may.
class CLock {
public:
  // A share mode of 0 makes other attempts to open the file's data fail for as long as this object
  // lives. With an empty path the open fails, the handle is INVALID_HANDLE_VALUE and the object
  // locks nothing, which lets the write test declare one lock for all its cases.
  explicit CLock(const std::wstring& path)
      : m_File(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~CLock() {
    if (m_File != INVALID_HANDLE_VALUE) CloseHandle(m_File);
  }
  // A copy would close the same handle a second time.
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;

private:
  HANDLE m_File;
};

// True when the system made a real symbolic link (some only pretend to).
bool MakeSymbolicLink(const std::wstring& link, const std::wstring& target) {
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) return false;
  return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each write starts from one state of the folder; a failed one leaves the old file as it was
// and nothing beside it. "t.txt" is the target, "o.txt" a second name (link or link target).
TEST(WholeFile, ReplacesOnlyAfterACompleteWrite) {
  enum Before {
    Nothing,
    OldFile,
    ReadOnlyOldFile,
    LockedOldFile,
    TargetIsAFolder,
    NoSuchFolder,
    LongName,
    LongOldName,
    HardLink,
    SymbolicLink,
    NullDevice,
  };
  // The two failure results tell apart how far the write got: a read-only target or a missing
  // folder gives kFileNotCreated, a locked target or a folder in its place gives kFileNotWritten.
  // "(missing)" is what ReadTestFile is expected to return for a path with no file.
  struct Case {
    const char* name;
    Before before;
    std::vector<std::string> pieces;
    EFileReplace result;
    std::string after;  // the target's bytes afterwards
    std::string other;  // those of o.txt
  } cases[] = {
      {"new file", Nothing, {"new"}, kFileReplaced, "new", "(missing)"},
      {"longer old file", OldFile, {"n"}, kFileReplaced, "n", "(missing)"},
      {"pieces in order, empty ones too",
       Nothing,
       {"ab", "", BYTES("\0c")},
       kFileReplaced,
       BYTES("ab\0c"),
       "(missing)"},
      {"no bytes at all", OldFile, {}, kFileReplaced, "", "(missing)"},
      {"read-only target", ReadOnlyOldFile, {"new"}, kFileNotCreated, "old contents", "(missing)"},
      {"locked target", LockedOldFile, {"new"}, kFileNotWritten, "old contents", "(missing)"},
      {"target is a folder", TargetIsAFolder, {"new"}, kFileNotWritten, "(missing)", "(missing)"},
      {"missing folder", NoSuchFolder, {"new"}, kFileNotCreated, "(missing)", "(missing)"},
      {"255-character name", LongName, {"new"}, kFileReplaced, "new", "(missing)"},
      {"255-character old name", LongOldName, {"new"}, kFileReplaced, "new", "(missing)"},
      // Only the name written gets the new bytes: the other keeps the old ones.
      {"hard link", HardLink, {"new"}, kFileReplaced, "new", "old contents"},
      // The link stays a link; the file it names gets the bytes.
      {"symbolic link", SymbolicLink, {"new"}, kFileReplaced, "new", "new"},
      {"null device", NullDevice, {"new"}, kFileReplaced, "(missing)", "(missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder(L"quorvel-wholefile-write");
    std::wstring name = L"t.txt";
    // 251 letters and the 4 characters of ".txt" make 255, the longest name a folder entry can
    // have on the usual Windows file systems. A temporary name made by adding to the target's name
    // would not fit there.
    if (c.before == LongName || c.before == LongOldName) name = std::wstring(251, L'n') + L".txt";
    std::wstring target = folder.Path(c.before == NoSuchFolder ? L"no\\t.txt" : name);
    const std::wstring other = folder.Path(L"o.txt");
    if (c.before == OldFile || c.before == ReadOnlyOldFile || c.before == LockedOldFile ||
        c.before == LongOldName || c.before == HardLink)
      folder.Write(name, "old contents");
    // The attribute can only be set once the old contents are written, since a read-only file
    // refuses to be opened for writing.
    if (c.before == ReadOnlyOldFile) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    if (c.before == TargetIsAFolder) CreateDirectoryW(target.c_str(), nullptr);
    if (c.before == HardLink) {
      ASSERT_TRUE(CreateHardLinkW(other.c_str(), target.c_str(), nullptr));
    }
    if (c.before == SymbolicLink) {
      folder.Write(L"o.txt", "old contents");
      if (!MakeSymbolicLink(target, other)) {
        std::printf("symbolic link case skipped: this system makes no symbolic links\n");
        continue;
      }
    }
    // The target changes only after the folder is set up, and changes back to t.txt after the
    // write. The later checks then show that writing to the device created nothing in the folder.
    if (c.before == NullDevice) target = L"\\\\.\\nul";
    std::vector<CFilePiece> pieces;
    // Each piece only points at the bytes of a string in the case table, which outlives the call.
    // An empty string becomes a piece of size 0.
    for (const std::string& piece : c.pieces)
      pieces.push_back(CFilePiece{piece.data(), piece.size()});
    SetLastError(ERROR_SUCCESS);
    {
      // The inner block ends the lock before the target is read back; while it lasted,
      // ReadTestFile could not open the file either.
      CLock lock(c.before == LockedOldFile ? target : L"");
      EXPECT_EQ(ReplaceWholeFile(target, pieces.data(), pieces.size()), c.result);
      if (c.result != kFileReplaced) {
        EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
      }
    }
    if (c.before == NullDevice) target = folder.Path(L"t.txt");
    if (c.before != TargetIsAFolder) {
      EXPECT_EQ(ReadTestFile(target), c.after);
    }
    EXPECT_EQ(ReadTestFile(other), c.other);
    // GetFileAttributesW describes the link itself and does not follow it, so the reparse bit is
    // lost if the link was replaced by an ordinary file. Reading the contents alone would not show
    // that, as both names would still need a separate look.
    if (c.before == SymbolicLink) {
      EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    // Nothing beside the target: no temporary file is left in any case.
    std::vector<std::wstring> expected;
    // A folder is listed with a backslash after its name. For the missing folder and the null
    // device the list stays empty. Both lists are sorted before the comparison, so the order of
    // enumeration does not matter.
    if (c.before != NoSuchFolder && c.before != NullDevice)
      expected.push_back(c.before == TargetIsAFolder ? name + L"\\" : name);
    if (c.before == HardLink || c.before == SymbolicLink) expected.push_back(L"o.txt");
    std::vector<std::wstring> entries = FolderEntries(folder.Path());
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(entries == expected);
  }
}

// The first call has no buffer and only reports the size needed; the second fills the string. The
// result is the raw descriptor, fit for comparing byte by byte but not for printing. Any failure
// gives "(none)".
std::string SecurityOf(const std::wstring& path) {
  DWORD size = 0;
  GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::string descriptor(size, '\0');
  if (size == 0 ||
      !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor[0], size, &size))
    return "(none)";
  return descriptor;
}

// The data starts zeroed, so if the query fails the comparison is with time 0 and the answer is
// false for any real date.
bool HasCreationTime(const std::wstring& path, const FILETIME& time) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return CompareFileTime(&data.ftCreationTime, &time) == 0;
}

// What the replaced file had stays: attributes, access rights, creation time (where the file
// system keeps one).
TEST(WholeFile, KeepsTheReplacedFilesProperties) {
  TempFolder folder(L"quorvel-wholefile-properties");
  const std::wstring target = folder.Path(L"t.txt");
  folder.Write(L"t.txt", "old");
  ASSERT_TRUE(SetFileAttributesW(
      target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  // Access rights that a new file would not get: everyone may read and write, nobody more.
  SECURITY_DESCRIPTOR descriptor;
  // The descriptor only points at the list in aclBlock, so both must stay alive until
  // SetFileSecurityW has run. AddAccessAllowedAce copies the identifier into the list, which is
  // why it can be freed afterwards.
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  char aclBlock[256];
  PACL acl = reinterpret_cast<PACL>(aclBlock);
  InitializeAcl(acl, sizeof aclBlock, ACL_REVISION);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, everyone);
  SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
  const bool rightsSet = SetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
  FreeSid(everyone);
  FILETIME created;
  // The third field is the day of the week, which SystemTimeToFileTime ignores, so 0 will do.
  SYSTEMTIME past = {2001, 2, 0, 3, 4, 5, 6, 0};
  SystemTimeToFileTime(&past, &created);
  HANDLE file = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  SetFileTime(file, &created, nullptr, nullptr);
  CloseHandle(file);
  // The time is read back before the replacement because a file system may round or drop it. Only
  // a time that survived this first trip can be demanded after the write; rightsSet plays the same
  // part for the access rights.
  const bool keepsCreationTime = HasCreationTime(target, created);
  const std::string rights = SecurityOf(target);

  ASSERT_EQ(ReplaceWholeFile(target, std::string("new")), kFileReplaced);
  EXPECT_EQ(folder.Read(L"t.txt"), "new");
  EXPECT_EQ(GetFileAttributesW(target.c_str()),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  if (rightsSet) {
    EXPECT_TRUE(SecurityOf(target) == rights);
  }
  if (keepsCreationTime) {
    EXPECT_TRUE(HasCreationTime(target, created));
  } else {
    std::printf("creation time not checked: this file system keeps none of its own\n");
  }
  EXPECT_TRUE(FolderEntries(folder.Path()) == std::vector<std::wstring>{L"t.txt"});
}

// A name counts only if all of it matches: the tilde prefix, exactly 8 hexadecimal digits and
// ".tmp", in either letter case. Seven digits, nine digits, a G among them or a letter in front of
// the tilde each rule it out.
TEST(WholeFile, TemporaryFileNames) {
  struct Case {
    const wchar_t* name;
    bool ours;
  } cases[] = {
      {L"~Quorvel-0123ABCD.tmp", true},  {L"~quorvel-89abcdef.TMP", true},
      {L"~Quorvel-0123ABC.tmp", false},  {L"~Quorvel-0123ABCDE.tmp", false},
      {L"~Quorvel-0123ABCG.tmp", false}, {L"~Quorvel-0123ABCD.txt", false},
      {L"Quorvel-0123ABCD.tmp", false},  {L"x~Quorvel-0123ABCD.tmp", false},
      {L"o.txt.quorvel-276.tmp", false}, {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.ours) << c.ours;
}

// Makes the file look last written `seconds` ago.
void AgeFile(const std::wstring& path, unsigned seconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  // A FILETIME counts steps of 100 nanoseconds, 10000000 to the second. The cast comes before the
  // multiplication because 32 bits would overflow from 430 seconds on. Subtracting in the joined
  // 64-bit value carries the borrow from the low half into the high one.
  t.QuadPart -= ULONGLONG(seconds) * 10000000;
  FILETIME then = {t.LowPart, t.HighPart};
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  SetFileTime(file, nullptr, nullptr, &then);
  CloseHandle(file);
}

// Only what is certainly a killed writer's goes: its name, nobody holding it, not written lately.
TEST(WholeFile, RemovesOnlyStaleTemporaryFilesNobodyHolds) {
  TempFolder folder(L"quorvel-wholefile-stale");
  struct Entry {
    const wchar_t* name;
    unsigned age;
    bool held;
    bool readOnly;
    bool removed;
  } entries[] = {
      {L"~Quorvel-00000001.tmp", 2 * kStaleTemporaryFileSeconds, false, false, true},
      {L"~quorvel-0000000a.TMP", 2 * kStaleTemporaryFileSeconds, false, false, true},
      {L"~Quorvel-00000002.tmp", 0, false, false, false},
      {L"~Quorvel-00000003.tmp", 2 * kStaleTemporaryFileSeconds, true, false, false},
      {L"~Quorvel-00000004.tmp", 2 * kStaleTemporaryFileSeconds, false, true, false},
      {L"~Quorvel-0000005.tmp", 2 * kStaleTemporaryFileSeconds, false, false, false},
      {L"~Quorvel-0000000G.tmp", 2 * kStaleTemporaryFileSeconds, false, false, false},
      {L"other.tmp", 2 * kStaleTemporaryFileSeconds, false, false, false},
  };
  std::vector<HANDLE> held;
  for (const Entry& e : entries) {
    folder.Write(e.name, "partial");
    if (e.age) AgeFile(folder.Path(e.name), e.age);
    if (e.readOnly) SetFileAttributesW(folder.Path(e.name).c_str(), FILE_ATTRIBUTE_READONLY);
    // These handles share everything, deletion included, so a plain delete would not be refused.
    // The file stays only if the remover itself finds out that somebody holds it.
    if (e.held)
      held.push_back(CreateFileW(folder.Path(e.name).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  }
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path()), size_t(2));
  for (const Entry& e : entries)
    EXPECT_EQ(GetFileAttributesW(folder.Path(e.name).c_str()) == INVALID_FILE_ATTRIBUTES, e.removed)
        << std::string(e.name, e.name + wcslen(e.name));
  // The handles stay open until the checks are done, as closing one earlier would turn its file
  // into an unheld one.
  for (HANDLE h : held) CloseHandle(h);
}

// The child of the kill test: writes the target named by the environment and never finishes.
class CEndlessSource : public CFilePieceSource {
public:
  // Calls 1 to 16 each give 65536 bytes, together 1048576, which is exactly the size the parent
  // waits for; call 17 sleeps for ever. Fewer or smaller chunks would leave the parent waiting
  // until it gives up. The chunk is static because the piece only points at it.
  bool Next(CFilePiece& piece) override {
    static const std::string kChunk(1 << 16, 'x');
    if (m_Pieces++ == 16) Sleep(INFINITE);
    piece = CFilePiece{kChunk.data(), kChunk.size()};
    return true;
  }

private:
  int m_Pieces = 0;
};

// The DISABLED_ prefix keeps an ordinary run from hanging here; the parent passes the switch that
// runs it anyway. Started by hand without the variable, it fails at the assertion instead of
// writing.
TEST(WholeFileKillChild, DISABLED_WritesForEver) {
  wchar_t target[MAX_PATH] = L"";
  ASSERT_NE(GetEnvironmentVariableW(L"QUORVEL_KILL_TARGET", target, MAX_PATH), DWORD(0));
  CEndlessSource source;
  ReplaceWholeFile(target, source);
}

// A writer killed in the middle leaves the old file whole and its temporary file beside it;
// the first write into that folder once the file is stale removes it.
TEST(WholeFile, AKilledWriteKeepsTheOldFile) {
  TempFolder folder(L"quorvel-wholefile-kill");
  folder.Write(L"t.txt", "old contents");
  wchar_t exe[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a program path with spaces in one argument. The string is not const because
  // CreateProcessW may write into the command line it is given.
  std::wstring command = std::wstring(L"\"") + exe +
                         L"\" --gtest_filter=WholeFileKillChild.* --gtest_also_run_disabled_tests";
  // The child gets a copy of this environment when it is created, so the variable must be set
  // before that and can be cleared right after.
  SetEnvironmentVariableW(L"QUORVEL_KILL_TARGET", folder.Path(L"t.txt").c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessW(exe, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &child));
  SetEnvironmentVariableW(L"QUORVEL_KILL_TARGET", nullptr);
  // Killed once its temporary file holds the first megabyte.
  std::wstring temporary;
  // At most 600 rounds with 50 milliseconds of sleep, about 30 seconds, so a child that never gets
  // going fails the test rather than hanging it.
  for (int i = 0; i < 600 && temporary.empty(); ++i) {
    for (const std::wstring& name : FolderEntries(folder.Path())) {
      WIN32_FILE_ATTRIBUTE_DATA data = {};
      if (IsTemporaryFileName(name) &&
          GetFileAttributesExW(folder.Path(name).c_str(), GetFileExInfoStandard, &data) &&
          data.nFileSizeLow >= (1u << 20))
        temporary = name;
    }
    if (temporary.empty()) Sleep(50);
  }
  // The child is ended before the assertion on the temporary name, so a failed search leaves no
  // sleeping process behind. TerminateProcess returns before the process is gone; the wait lets
  // the system close its handles, without which the temporary file could still count as held.
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, 30000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ASSERT_FALSE(temporary.empty());
  EXPECT_EQ(folder.Read(L"t.txt"), "old contents");
  // Fresh, it may still be a live writer's: kept.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path()), size_t(0));
  AgeFile(folder.Path(temporary), 2 * kStaleTemporaryFileSeconds);
  // The next write into the folder cleans it up.
  EXPECT_EQ(ReplaceWholeFile(folder.Path(L"t.txt"), std::string("new")), kFileReplaced);
  EXPECT_EQ(folder.Read(L"t.txt"), "new");
  EXPECT_TRUE(FolderEntries(folder.Path()) == std::vector<std::wstring>{L"t.txt"});
}

}  // namespace
