/*
 * Tests the small system helpers against the real file system and loader: changing and restoring
 * the current folder, path handling, file identity, module loading, file search, Windows version
 * codes and number formatting. The tests that touch files share a fixture that builds a small
 * folder tree for each test and removes it afterwards. The current folder belongs to the whole
 * process, so these tests move it openly and the fixture puts it back. The pure functions are
 * driven by tables of input and expected result.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/CurDirChanger.h"
#include "foundation/DLLLoader.h"
#include "foundation/DigitSet.h"
#include "foundation/FileFinder.h"
#include "foundation/Paths.h"
#include "foundation/WindowsVersion.h"

namespace {

// The first call returns the size with the terminator, the second the length without it, so the
// resize drops the terminator: for C:\work 8, then 7. Asking for the size first also lets folders
// longer than MAX_PATH through whole.
std::wstring CurrentFolder() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  folder.resize(GetCurrentDirectoryW(size, &folder[0]));
  return folder;
}

// Long forms reach folders deeper than MAX_PATH.
std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

// Empties the folder depth first, because RemoveDirectoryW refuses one that still has entries. The
// path must be full and free of "." and ".." parts, since the long form is not normalised.
// Failures are ignored, so a folder that does not exist is simply passed over.
void DeleteTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(LongForm(folder + L"\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name(data.cFileName);
      // These entries stand for the folder itself and its parent, not for contents to delete.
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path);
      else DeleteFileW(LongForm(path).c_str());
    } while (FindNextFileW(h, &data));
    // Closed before the removal below, as an open search keeps the folder in use.
    FindClose(h);
  }
  RemoveDirectoryW(LongForm(folder).c_str());
}

// A fresh folder under the system's temporary folder, with the sub-folders a and b, the
// files a\one.txt, a\two.txt and a\other.dat; the current folder is put back and the
// whole tree removed at the end.
class SysUtilsFolder : public testing::Test {
protected:
  void SetUp() override {
    // Saved before anything can move the current folder; TearDown and the restore tests compare
    // against or return to it.
    m_Original = CurrentFolder();
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // The process id keeps test programs running at the same time apart. GetTempPathW ends its
    // result with a backslash, so the name follows directly.
    m_Root = std::wstring(temp) + L"QuorvelSysUtils-" + std::to_wstring(GetCurrentProcessId());
    // The tests compare this path with what the system reports as current folder, and DeleteTree
    // needs it in full.
    ASSERT_TRUE(MakeFullPath(m_Root));
    // Removes what an earlier process with the same id may have left, since CreateDirectoryW fails
    // on an existing folder.
    DeleteTree(m_Root);
    ASSERT_TRUE(CreateDirectoryW(m_Root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(A().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(B().c_str(), nullptr));
    for (const wchar_t* name : {L"one.txt", L"two.txt", L"other.dat"}) {
      HANDLE h = CreateFileW((A() + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      CloseHandle(h);
    }
  }
  void TearDown() override {
    // Must come before the deletion: Windows does not remove a folder that is a process's current
    // one.
    SetCurrentDirectoryW(m_Original.c_str());
    DeleteTree(m_Root);
  }
  std::wstring A() const { return m_Root + L"\\a"; }
  std::wstring B() const { return m_Root + L"\\b"; }

  std::wstring m_Original;
  std::wstring m_Root;
};

TEST_F(SysUtilsFolder, CurDirChangerRestoresTheFolderBeforeTheFirstChange) {
  {
    CCurDirChanger changer(A());
    EXPECT_EQ(CurrentFolder(), A());
    changer.Change(B().c_str());
    EXPECT_EQ(CurrentFolder(), B());
    changer.Restore();  // the first folder stays saved
    EXPECT_EQ(CurrentFolder(), m_Original);
    changer.Change(A());
    // Null is ignored like the missing folder after it, so the current folder is still a.
    changer.Change((const wchar_t*)nullptr);
    changer.Change((m_Root + L"\\missing").c_str());  // cannot be entered: stays
    EXPECT_EQ(CurrentFolder(), A());
  }
  // The destructor goes back to the folder saved at the first change, not to a or b, which were
  // entered later.
  EXPECT_EQ(CurrentFolder(), m_Original);
}

TEST_F(SysUtilsFolder, CurDirChangersNestedRestoreInReverseOrder) {
  {
    CCurDirChanger outer(A());
    {
      // The inner object saves a, the outer one the original folder. Each end of scope undoes one
      // step, which works only because the inner one ends first.
      CCurDirChanger inner(B());
      EXPECT_EQ(CurrentFolder(), B());
    }
    EXPECT_EQ(CurrentFolder(), A());
  }
  EXPECT_EQ(CurrentFolder(), m_Original);
}

TEST_F(SysUtilsFolder, ChangeToFileDir) {
  {
    CCurDirChanger changer;
    changer.ChangeToFileDir(A() + L"\\one.txt");
    EXPECT_EQ(CurrentFolder(), A());
  }
  EXPECT_EQ(CurrentFolder(), m_Original);

  // A path without a backslash changes and saves nothing.
  ASSERT_TRUE(SetCurrentDirectoryW(A().c_str()));
  {
    CCurDirChanger changer;
    changer.ChangeToFileDir(L"one.txt");
    changer.ChangeToFileDir((const wchar_t*)nullptr);
    EXPECT_EQ(CurrentFolder(), A());
    // Moves on behind the object's back. Had either call above saved a, the destructor would
    // return there and the check for b would fail.
    ASSERT_TRUE(SetCurrentDirectoryW(B().c_str()));
  }
  EXPECT_EQ(CurrentFolder(), B());
}

// "X:" alone names the drive's remembered folder (here the current one), not its root.
TEST_F(SysUtilsFolder, ChangeToFileDirInADrivesRootEntersTheRoot) {
  // The first two characters, such as "C:". The next check stops the test if the temporary folder
  // is on a network share, where there is no drive letter.
  const std::wstring drive = A().substr(0, 2);
  ASSERT_EQ(drive[1], L':');
  // The second form has no drive and so means the root of the current drive, which is the same one
  // because a is current.
  for (const std::wstring& file : {drive + L"\\file.txt", std::wstring(L"\\file.txt")}) {
    ASSERT_TRUE(SetCurrentDirectoryW(A().c_str()));
    {
      CCurDirChanger changer;
      changer.ChangeToFileDir(file);
      // A root keeps its trailing backslash as current folder, unlike the other folders compared
      // here.
      EXPECT_EQ(CurrentFolder(), drive + L"\\") << file;
    }
    EXPECT_EQ(CurrentFolder(), A());
  }
}

// A chain of folders whose path is longer than MAX_PATH.
std::wstring MakeDeepFolder(const std::wstring& base) {
  std::wstring path = base;
  // Each step adds 41 characters, a backslash and 40 letters, and the loop ends once the path
  // exceeds 300. Every single name stays well within the file system's limit; only the whole path
  // is long.
  while (path.size() <= MAX_PATH + 40) {
    path += L"\\" + std::wstring(40, L'd');
    // An empty result tells the caller that the chain could not be built.
    if (!CreateDirectoryW(LongForm(path).c_str(), nullptr)) return std::wstring();
  }
  return path;
}

TEST_F(SysUtilsFolder, CurDirChangerSavesALongFolderWhole) {
  std::wstring deep = MakeDeepFolder(B());
  ASSERT_FALSE(deep.empty());
  // Whether a process may enter so long a folder depends on the system and its settings, so a
  // refusal skips the test instead of failing it.
  if (!SetCurrentDirectoryW(deep.c_str()))
    GTEST_SKIP() << "this system cannot enter a folder longer than MAX_PATH";
  {
    CCurDirChanger changer(A());
    EXPECT_EQ(CurrentFolder(), A());
  }
  // Holds only if the saved path was not cut at MAX_PATH; a shortened one would name no folder of
  // this chain.
  EXPECT_EQ(CurrentFolder(), deep);
}

// The cut is made at the last backslash, which is dropped too, so a file in a root gives "C:"
// without it. A path with no backslash comes back unchanged, not empty.
TEST(Paths, GetFolderOfPath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\file.txt", L"C:"},     {L"C:\\work\\sub\\file.txt", L"C:\\work\\sub"},
      {L"C:\\work\\", L"C:\\work"}, {L"\\\\server\\share\\file", L"\\\\server\\share"},
      {L"file.txt", L"file.txt"},   {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFolderOfPath(c.path), c.folder) << c.path;
}

TEST_F(SysUtilsFolder, MakeFullPath) {
  ASSERT_TRUE(SetCurrentDirectoryW(A().c_str()));
  // No such file exists in a: the result is worked out from the text and the current folder alone.
  std::wstring path = L"name.txt";
  EXPECT_TRUE(MakeFullPath(path));
  EXPECT_EQ(path, A() + L"\\name.txt");
  // Starting in a, ".." leads to the root folder, "b" goes down again and "." drops out, leaving
  // b\x.
  path = L"..\\b\\.\\x";
  EXPECT_TRUE(MakeFullPath(path));
  EXPECT_EQ(path, B() + L"\\x");

  // A result longer than MAX_PATH is taken whole.
  std::wstring longName(300, L'n');
  // The first long name is cancelled by "..", so what remains is sub and the second name, still
  // beyond MAX_PATH.
  path = L"sub\\" + longName + L"\\..\\" + longName + L".txt";
  EXPECT_TRUE(MakeFullPath(path));
  EXPECT_EQ(path, A() + L"\\sub\\" + longName + L".txt");

  // An empty path is a failure and leaves the string as it was.
  path = L"";
  EXPECT_FALSE(MakeFullPath(path));
  EXPECT_EQ(path, L"");
}

TEST_F(SysUtilsFolder, IsSameFileComparesTheFilesNotTheirNames) {
  const std::wstring one = A() + L"\\one.txt";
  const std::wstring link = B() + L"\\second name of one.txt";
  // A hard link gives one file two names in different folders, so comparing paths cannot find them
  // equal.
  ASSERT_TRUE(CreateHardLinkW(link.c_str(), one.c_str(), nullptr));
  // A long name has a generated short form; where the system gives none it is the same text.
  wchar_t shortName[MAX_PATH] = {};
  // The system looks the short name up on disk, so the link has to exist by now.
  ASSERT_GT(GetShortPathNameW(link.c_str(), shortName, MAX_PATH), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(A().c_str()));
  // The relative names below count from a. The entry with a NUL passes its length, 9, because
  // without it the string would end at the NUL and become plain "one.txt", which is the same file.
  struct Case {
    std::wstring first, second;
    bool same;
  } cases[] = {
      {one, one, true},
      {L"one.txt", one, true},                               // relative and full
      {A() + L"\\ONE.TXT", one, true},                       // other case
      {B() + L"\\..\\a\\.\\one.txt", one, true},             // a detour through other folders
      {L"..\\b\\second name of one.txt", L"one.txt", true},  // a hard link
      {shortName, one, true},                                // the link's short name
      {A() + L"\\two.txt", one, false},
      {A(), A() + L"\\..\\a", true},  // folders have an identity too
      {A(), B(), false},
      {A() + L"\\missing.txt", A() + L"\\missing.txt", false},  // nothing to be the same
      {one, A() + L"\\missing.txt", false},
      {L"", one, false},
      {std::wstring(L"one.txt\0x", 9), one, false},  // a NUL names no file
  };
  for (const Case& c : cases) {
    // A narrow copy used only in the failure message.
    std::string name(c.first.begin(), c.first.end());
    EXPECT_EQ(IsSameFile(c.first, c.second), c.same) << name;
    // The answer must not depend on the order of the arguments.
    EXPECT_EQ(IsSameFile(c.second, c.first), c.same) << name << " (swapped)";
  }
}

TEST(DLLLoader, LoadsAndFindsProcedures) {
  CDLLLoader loader(L"kernel32.dll");
  ASSERT_NE(loader.GetHandle(), (HMODULE) nullptr);
  // The module is already loaded in every Windows process, so loading it again yields the same
  // handle.
  EXPECT_EQ(loader.GetHandle(), GetModuleHandleW(L"kernel32.dll"));
  EXPECT_EQ(loader.GetProc("GetTickCount"),
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount"));
  EXPECT_EQ(loader.GetProc("NoSuchProcedureAnywhere"), (FARPROC) nullptr);

  // A failed load does not keep the earlier module: the handle becomes null, and lookups by name
  // or by ordinal then return null.
  EXPECT_FALSE(loader.Load(L"QuorvelNoSuchModule.dll"));
  EXPECT_EQ(loader.GetHandle(), (HMODULE) nullptr);
  EXPECT_EQ(loader.GetProc("GetTickCount"), (FARPROC) nullptr);
  EXPECT_EQ(loader.GetProc(WORD(1)), (FARPROC) nullptr);
  EXPECT_FALSE(loader.Load(nullptr));
}

// A module the test program does not use, so that its presence shows who holds it.
const wchar_t kSpareModule[] = L"msimg32.dll";

// GetModuleHandleW adds no reference, so asking does not itself keep the module loaded.
bool SpareLoaded() { return GetModuleHandleW(kSpareModule) != nullptr; }

TEST(DLLLoader, FreesWhatItHolds) {
  // If something else already held the module, the checks for its unloading below could not
  // succeed.
  ASSERT_FALSE(SpareLoaded());
  {
    CDLLLoader loader(kSpareModule);
    EXPECT_TRUE(SpareLoaded());
    // Attaching the handle already held must neither free it nor count it twice: the first would
    // unload the module here, the second would keep it loaded after the next Load.
    loader.Attach(loader.GetHandle());  // the same handle: still held once
    EXPECT_TRUE(SpareLoaded());
    EXPECT_TRUE(loader.Load(L"kernel32.dll"));  // frees the old module first
    EXPECT_FALSE(SpareLoaded());
    // The loader takes over the reference made by LoadLibraryW. Nothing else in the test releases
    // it, so the check after the scope shows that the destructor did.
    loader.Attach(LoadLibraryW(kSpareModule));
    EXPECT_TRUE(SpareLoaded());
  }
  EXPECT_FALSE(SpareLoaded());
  CDLLLoader loader(kSpareModule);
  loader.Free();
  EXPECT_FALSE(SpareLoaded());
  // Free also clears the handle, so the destructor has nothing left to release.
  EXPECT_EQ(loader.GetHandle(), (HMODULE) nullptr);
}

// Works on its own copy. The order in which a search returns names is up to the file system, so
// lists are compared sorted.
std::vector<std::wstring> Sorted(std::vector<std::wstring> list) {
  std::sort(list.begin(), list.end());
  return list;
}

TEST_F(SysUtilsFolder, FileFinderFindsFullPathsAndAccumulates) {
  CFileFinder finder;
  EXPECT_TRUE(finder.Find(A().c_str(), L"*.txt"));
  const std::vector<std::wstring> txt = {A() + L"\\one.txt", A() + L"\\two.txt"};
  EXPECT_EQ(Sorted(finder.GetFiles()), txt);

  EXPECT_TRUE(finder.Find((A() + L"\\").c_str(), L"*.dat"));  // no second backslash
  // The second search adds to the two names of the first, so the new one is at index 2. The size
  // is asserted first because a shorter list would make that access invalid.
  ASSERT_EQ(finder.GetFiles().size(), 3u);
  EXPECT_EQ(finder.GetFiles()[2], A() + L"\\other.dat");

  CFileFinder all;
  EXPECT_TRUE(all.Find(m_Root.c_str(), L"*"));
  // The pattern * also matches folders and the two dot entries, and the search does not go down:
  // the files in a are absent.
  EXPECT_EQ(Sorted(all.GetFiles()), Sorted({m_Root + L"\\.", m_Root + L"\\..", A(), B()}));

  // An empty folder searches the current one and adds the bare names.
  ASSERT_TRUE(SetCurrentDirectoryW(A().c_str()));
  CFileFinder here;
  EXPECT_TRUE(here.Find(L"", L"*.dat"));
  EXPECT_EQ(here.GetFiles(), std::vector<std::wstring>{L"other.dat"});
}

TEST_F(SysUtilsFolder, FileFinderNothingMatchingSucceedsMissingFolderFails) {
  CFileFinder finder;
  EXPECT_TRUE(finder.Find(A().c_str(), L"*.none"));
  EXPECT_TRUE(finder.GetFiles().empty());
  // A search without matches succeeded above; only a folder that cannot be searched is a failure,
  // and it adds nothing.
  EXPECT_FALSE(finder.Find((m_Root + L"\\missing").c_str(), L"*"));
  EXPECT_TRUE(finder.GetFiles().empty());
}

TEST(WindowsVersion, Classification) {
  // The platform is looked at first, then the version, and for the 4.x systems of the first
  // platform also the letter in the service pack text: 4.0 gives 0, but 1 with " B" or " C"; 4.10
  // gives 2, but 3 with " A". Unlisted versions do not all end alike: 4.3 there falls back to 0,
  // while 5.0 there and NT 5.3, 6.2 and 10.0 give 12.
  struct Case {
    DWORD platform;
    DWORD major;
    DWORD minor;
    const wchar_t* servicePack;
    int32_t code;
  } cases[] = {
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"", 0},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L" A", 0},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L" B", 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L" C", 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"", 2},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L" A", 3},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"", 4},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 3, L"", 0},
      {VER_PLATFORM_WIN32_WINDOWS, 3, 95, L"", 0},
      {VER_PLATFORM_WIN32_WINDOWS, 5, 0, L"", 12},
      {VER_PLATFORM_WIN32s, 3, 10, L"", 0},
      {VER_PLATFORM_WIN32_NT, 3, 51, L"", 5},
      {VER_PLATFORM_WIN32_NT, 4, 0, L"Service Pack 6", 6},
      {VER_PLATFORM_WIN32_NT, 5, 0, L"", 7},
      {VER_PLATFORM_WIN32_NT, 5, 1, L"", 8},
      {VER_PLATFORM_WIN32_NT, 5, 2, L"", 9},
      {VER_PLATFORM_WIN32_NT, 5, 3, L"", 12},
      {VER_PLATFORM_WIN32_NT, 6, 0, L"", 10},
      {VER_PLATFORM_WIN32_NT, 6, 1, L"Service Pack 1", 11},
      {VER_PLATFORM_WIN32_NT, 6, 2, L"", 12},
      {VER_PLATFORM_WIN32_NT, 6, 3, L"", 12},
      {VER_PLATFORM_WIN32_NT, 10, 0, L"", 12},
  };
  for (const Case& c : cases) {
    OSVERSIONINFOW info;
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwPlatformId = c.platform;
    info.dwMajorVersion = c.major;
    info.dwMinorVersion = c.minor;
    // The field holds 128 characters; the longest text in the table has 14.
    wcscpy(info.szCSDVersion, c.servicePack);
    WindowsVersion v = ClassifyWindowsVersion(info);
    EXPECT_EQ(v.code, c.code) << c.platform << " " << c.major << "." << c.minor;
    // Compared with FALSE first, so any nonzero value counts as true.
    EXPECT_EQ(v.isNT != FALSE, c.platform == VER_PLATFORM_WIN32_NT);
  }
}

// The test prefix reports a Windows later than 7 (6.2 or 10.0).
TEST(WindowsVersion, ThisSystem) {
  // Five DWORDs make 20 bytes and 128 wide characters 256, together 276.
  EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);
  WindowsVersion v = GetWindowsVersion();
  EXPECT_TRUE(v.isNT);
  EXPECT_EQ(v.code, 12);
  // The global must agree with a fresh query.
  EXPECT_EQ(g_WindowsVersion.isNT, v.isNT);
  EXPECT_EQ(g_WindowsVersion.code, v.code);
}

// The width is the least number of digits and does not count the sign, so -7 at width 3 becomes
// -007. Longer numbers are not cut, and width 0 still yields one digit. The lowest value, -32768,
// has no positive counterpart in 16 bits and must still come out right.
TEST(DigitSet, FormatShort) {
  struct Case {
    int16_t value;
    uint32_t width;
    const wchar_t* text;
  } cases[] = {
      {7, 3, L"007"},   {-7, 3, L"-007"}, {-32768, 1, L"-32768"}, {32767, 1, L"32767"},
      {-1, 1, L"-1"},   {0, 1, L"0"},     {0, 0, L"0"},           {5, 2, L"05"},
      {123, 2, L"123"}, {-12, 0, L"-12"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatShort(g_DecimalDigits, c.value, c.width), c.text);
  EXPECT_EQ(FormatShort(g_HexDigits, 255, 4), L"00ff");
  // Negative numbers get a sign in every radix, not their two's complement bits: 32768 is 8 times
  // 4096, hence -8000.
  EXPECT_EQ(FormatShort(g_HexDigits, -32768, 1), L"-8000");
  CDigitSet binary(L"01", true);
  // 5 is 101 in binary, filled up to four digits after the sign.
  EXPECT_EQ(FormatShort(binary, -5, 4), L"-0101");
  // A radix below two cannot express numbers, so one digit, or none at all below, gives an empty
  // text.
  CDigitSet tooFew(L"0", true);
  EXPECT_EQ(FormatShort(tooFew, 3, 2), L"");
  CDigitSet none(nullptr, true);
  EXPECT_EQ(FormatShort(none, 3, 2), L"");
}

TEST(DigitSet, Sets) {
  EXPECT_STREQ(g_DecimalDigits.GetDigits(), L"0123456789");
  EXPECT_EQ(g_DecimalDigits.GetRadix(), 10u);
  EXPECT_TRUE(g_DecimalDigits.IsCaseSensitive());
  // Compares addresses, not texts: a case-sensitive set matches against its own digits and has no
  // folded copy.
  EXPECT_EQ(g_DecimalDigits.GetMatchDigits(), g_DecimalDigits.GetDigits());
  EXPECT_EQ(g_HexDigits.GetRadix(), 16u);
  EXPECT_FALSE(g_HexDigits.IsCaseSensitive());
  EXPECT_STREQ(g_HexDigits.GetMatchDigits(), L"0123456789abcdef");
  CDigitSet upper(L"0123456789ABCDEF\u00C4", false);
  EXPECT_STREQ(upper.GetDigits(), L"0123456789ABCDEF\u00C4");
  EXPECT_STREQ(upper.GetMatchDigits(), L"0123456789abcdef\u00C4");  // only A-Z fold
  // The radix is the number of characters given, here the 16 hexadecimal digits and one more.
  EXPECT_EQ(upper.GetRadix(), 17u);
}

}  // namespace
