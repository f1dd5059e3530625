// The one whole-file reader and replacing writer behind the settings file, the template
// files and the XML files.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/WholeFile.h"
#include "tests/common/TempFolder.h"

namespace {

// Keeps NUL bytes inside a literal: sizeof counts the closing NUL, hence the minus one, so
// "a\0b\xFF" gives 4 bytes where a plain const char* conversion would stop after "a". It works on
// literals only, as sizeof a pointer is the pointer's size.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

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
    // Starts with old contents to show that a failed read empties the output instead of leaving it
    // alone.
    std::string bytes = "stale";
    // Padding is added as zero bytes and counts in the size: the 4 bytes of bytes.bin with padding
    // 2 come back as 6.
    EXPECT_EQ(ReadWholeFile(folder.Path(c.name), bytes, c.padding), c.ok);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// Each write starts from one state of the folder; a failed one leaves the old file as it was
// and nothing beside it.
TEST(WholeFile, ReplacesOnlyAfterACompleteWrite) {
  enum Before {
    Nothing,
    OldFile,
    ReadOnlyOldFile,
    TemporaryNameTaken,
    TargetIsAFolder,
    NoSuchFolder
  };
  struct Case {
    const char* name;
    Before before;
    std::vector<std::string> pieces;
    EFileReplace result;
    std::string after;  // the target's bytes afterwards
  } cases[] = {
      {"new file", Nothing, {"new"}, kFileReplaced, "new"},
      {"longer old file", OldFile, {"n"}, kFileReplaced, "n"},
      {"pieces in order, empty ones too",
       Nothing,
       {"ab", "", BYTES("\0c")},
       kFileReplaced,
       BYTES("ab\0c")},
      {"no bytes at all", OldFile, {}, kFileReplaced, ""},
      {"read-only target", ReadOnlyOldFile, {"new"}, kFileNotCreated, "old contents"},
      {"temporary name taken", TemporaryNameTaken, {"new"}, kFileNotCreated, "old contents"},
      {"target is a folder", TargetIsAFolder, {"new"}, kFileNotWritten, "(missing)"},
      {"missing folder", NoSuchFolder, {"new"}, kFileNotCreated, "(missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder(L"quorvel-wholefile-write");
    // The folder "no" is never created, so not even the temporary file can be made there.
    std::wstring target = folder.Path(c.before == NoSuchFolder ? L"no\\t.txt" : L"t.txt");
    if (c.before == OldFile || c.before == ReadOnlyOldFile || c.before == TemporaryNameTaken)
      folder.Write(L"t.txt", "old contents");
    if (c.before == ReadOnlyOldFile) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    // A folder under the temporary name blocks the creation of that file. The name holds the
    // process id, so it has to be asked for and cannot be a constant.
    if (c.before == TemporaryNameTaken)
      CreateDirectoryW(WholeFileTemporaryPath(target).c_str(), nullptr);
    // Here the temporary name is free and only the target is blocked, so the failure is
    // kFileNotWritten and not kFileNotCreated.
    if (c.before == TargetIsAFolder) CreateDirectoryW(target.c_str(), nullptr);
    // The pieces only point into the strings of the case, which outlive the call.
    std::vector<CFilePiece> pieces;
    for (const std::string& piece : c.pieces)
      pieces.push_back(CFilePiece{piece.data(), piece.size()});
    // Cleared so that a nonzero code after a failure must have been set during ReplaceWholeFile.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ReplaceWholeFile(target, pieces.data(), pieces.size()), c.result);
    if (c.result != kFileReplaced) {
      EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
    }
    // A folder has no bytes to compare; the listing below checks that it still stands.
    if (c.before != TargetIsAFolder) {
      EXPECT_EQ(ReadTestFile(target), c.after);
    }
    // The test's own obstacle goes before the listing, which then shows just what the write left
    // behind.
    if (c.before == TemporaryNameTaken) RemoveDirectoryW(WholeFileTemporaryPath(target).c_str());
    // Nothing beside the target: the file (a folder where one stood; nothing in a missing folder).
    std::vector<std::wstring> expected;
    if (c.before != NoSuchFolder)
      expected.push_back(c.before == TargetIsAFolder ? L"t.txt\\" : L"t.txt");
    // Comparing the whole list, where a folder's name ends in a backslash, also catches a
    // temporary file left behind.
    EXPECT_TRUE(FolderEntries(folder.Path()) == expected);
  }
}

// The suffix goes after the full target path, extension included, and the process id keeps two
// processes writing the same target from sharing a temporary file.
TEST(WholeFile, TemporaryFileStandsBesideTheTarget) {
  EXPECT_EQ(WholeFileTemporaryPath(L"C:\\d\\out.txt"),
            L"C:\\d\\out.txt.quorvel-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
}

}  // namespace
