/*
 * Checks that settings objects registered with a CSettings holder are loaded from an ini file on
 * opening, changed in memory and written back on saving. Most tests put a file in a temporary
 * folder, open it through a Holder, then compare either the objects' answers or the exact text of
 * the saved file. The last two tests work in the application data folder instead, one with a
 * subfolder that can be made and one with a subfolder that cannot. The latter also passes the
 * error of the failed opening to the start-up's report, with the message box replaced by a fake.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "ShellFakes.h"
#include "tests/common/TempFolder.h"
#include "app/Settings.h"
#include "app/UserSettings.h"
#include "foundation/Text.h"

// Found by argument lookup, so beside DialogRect.
bool operator==(const DialogRect& a, const DialogRect& b) {
  // An unset position takes part as an ordinary value, so a rectangle with nothing stored equals
  // only one with the same markers.
  return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

// gtest prints both rectangles with this when a comparison fails; otherwise it would show their
// raw bytes.
std::ostream& operator<<(std::ostream& out, const DialogRect& r) {
  return out << "{" << r.x << ", " << r.y << ", " << r.cx << ", " << r.cy << "}";
}

namespace {

// An unset position has a marker of its own, because 0 is a real position; an unset size is simply
// 0.
const DialogRect kNothingStored = {kNoDialogPosition, kNoDialogPosition, 0, 0};

// The file as the first save writes it when nothing was stored and no window was shown.
const char kFirstSave[] =
    "[Dialogs]\r\n"
    "PositionXDlg0=-2147483648\r\nPositionXDlg1=-2147483648\r\nPositionXDlg2=-2147483648\r\n"
    "PositionYDlg0=-2147483648\r\nPositionYDlg1=-2147483648\r\nPositionYDlg2=-2147483648\r\n"
    "SizeXDlg0=0\r\nSizeXDlg1=0\r\nSizeXDlg2=0\r\n"
    "SizeYDlg0=0\r\nSizeYDlg1=0\r\nSizeYDlg2=0\r\n"
    "\r\n[Settings]\r\nLanguage=";

// A holder with both objects registered as the entry function does.
struct Holder {
  // The order counts, since objects load and save in the order they were added. Both objects read
  // the Language key, and after a first save the file holds the user's empty value, not the EN
  // that install answers.
  Holder() {
    settings.AddObject(&install);
    settings.AddObject(&user);
  }
  CSettings settings;
  CInstallSettings install;
  CUserSettings user;
};

// The path starts empty, so a failed lookup returns an empty string. FALSE asks Windows not to
// create the folder.
std::wstring AppData() {
  wchar_t path[MAX_PATH + 1] = L"";
  SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE);
  return path;
}

TEST(SettingsObjects, DefaultsWithoutAFileAndTheFirstSave) {
  TempFolder folder(L"QuorvelSettingsDefaults");
  Holder h;
  EXPECT_EQ(h.install.GetLanguage(), L"EN");
  EXPECT_EQ(h.user.GetLanguage(), L"");
  // A file that does not exist is no failure: opening succeeds and both objects keep their
  // defaults.
  EXPECT_TRUE(h.settings.Open(folder.Path().c_str(), L"Settings.ini"));
  EXPECT_EQ(h.settings.GetFolder(), folder.Path());
  EXPECT_EQ(h.settings.GetFilePath(), folder.Path(L"Settings.ini"));
  EXPECT_EQ(h.install.GetLanguage(), L"EN");
  EXPECT_EQ(h.user.GetLanguage(), L"");
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(h.user.GetDialogRect(slot), kNothingStored);
  EXPECT_EQ(folder.Read(L"Settings.ini"), "(missing)");  // opening writes nothing
  ASSERT_TRUE(h.settings.Save());
  EXPECT_EQ(folder.Read(L"Settings.ini"), kFirstSave);
}

TEST(SettingsObjects, LanguageIsReadByBothObjects) {
  // Section and key names match in any case and blanks around a value are dropped, but the value
  // keeps its own case: " nl " gives nl, not NL. An empty Language counts like an absent one, so
  // install falls back to EN while user stays empty.
  struct Case {
    const char* file;
    const wchar_t* install;
    const wchar_t* user;
  } cases[] = {
      {"[Settings]\r\nLanguage=NL", L"NL", L"NL"},
      {"[settings]\r\nlanguage = nl ", L"nl", L"nl"},
      {"[Settings]\r\nLanguage=", L"EN", L""},
      {"[Other]\r\nLanguage=DE", L"EN", L""},
  };
  for (const Case& c : cases) {
    TempFolder folder(L"QuorvelSettingsLanguage");
    ASSERT_TRUE(folder.Write(L"Settings.ini", c.file));
    Holder h;
    h.settings.Open(folder.Path().c_str(), L"Settings.ini");
    EXPECT_EQ(h.install.GetLanguage(), c.install) << c.file;
    EXPECT_EQ(h.user.GetLanguage(), c.user) << c.file;
  }
}

// Unknown keys and sections survive; names keep the spelling the file gave them.
TEST(SettingsObjects, SaveKeepsWhatItDoesNotKnowAndWritesEveryKey) {
  TempFolder folder(L"QuorvelSettingsKeep");
  ASSERT_TRUE(folder.Write(L"Settings.ini",
                           "[Other]\r\nx=1\r\n[settings]\r\nlanguage=nl\r\nExtra=keep\r\n"
                           "[Dialogs]\r\nPositionXDlg0=abc\r\nSizeXDlg1=300\r\nUnknown=u"));
  Holder h;
  h.settings.Open(folder.Path().c_str(), L"Settings.ini");
  EXPECT_EQ(h.user.GetDialogRect(0), (DialogRect{0, kNoDialogPosition, 0, 0}));  // abc reads as 0
  // Each key is read on its own: slot 1 has only a width in the file, so its other three values
  // stay at their defaults.
  EXPECT_EQ(h.user.GetDialogRect(1), (DialogRect{kNoDialogPosition, kNoDialogPosition, 300, 0}));
  h.user.SetLanguage(L"EN");
  ASSERT_TRUE(h.settings.Save());
  // Sections and keys are written in sorted order, not in the order of the file: [Other] came
  // first and is now second, and Extra precedes language. The existing [settings] section takes
  // the new language, so no second [Settings] appears. PositionXDlg0 is 0 because loading had
  // already turned abc into that.
  EXPECT_EQ(
      folder.Read(L"Settings.ini"),
      "[Dialogs]\r\n"
      "PositionXDlg0=0\r\nPositionXDlg1=-2147483648\r\nPositionXDlg2=-2147483648\r\n"
      "PositionYDlg0=-2147483648\r\nPositionYDlg1=-2147483648\r\nPositionYDlg2=-2147483648\r\n"
      "SizeXDlg0=0\r\nSizeXDlg1=300\r\nSizeXDlg2=0\r\n"
      "SizeYDlg0=0\r\nSizeYDlg1=0\r\nSizeYDlg2=0\r\nUnknown=u\r\n"
      "\r\n[Other]\r\nx=1\r\n"
      "\r\n[settings]\r\nExtra=keep\r\nlanguage=EN");
}

TEST(SettingsObjects, WindowPlacesRoundTripThroughTheFile) {
  TempFolder folder(L"QuorvelSettingsPlaces");
  {
    // This holder is gone before the next one opens the file, so the values checked below can only
    // come from the disk.
    Holder h;
    h.settings.Open(folder.Path().c_str(), L"Settings.ini");
    // Negative positions are valid, as on a monitor left of the main one, and must not be taken
    // for the unset marker.
    h.user.SetDialogRect(0, DialogRect{-10, 20, 640, 480});
    h.user.SetDialogRect(1, DialogRect{1, 2, 3, 4});
    POINT p = {50, 60};
    h.user.SetDialogPosition(1, p);  // the size stays
    h.user.SetDialogPosition(2, p);
    h.user.SetDialogRect(3, DialogRect{9, 9, 9, 9});  // no such slot: ignored
    h.user.SetDialogPosition(-1, p);
    h.user.SetLanguage(L"nl");
    ASSERT_TRUE(h.settings.Save());
  }
  Holder h;
  h.settings.Open(folder.Path().c_str(), L"Settings.ini");
  EXPECT_EQ(h.user.GetDialogRect(0), (DialogRect{-10, 20, 640, 480}));
  EXPECT_EQ(h.user.GetDialogRect(1), (DialogRect{50, 60, 3, 4}));
  EXPECT_EQ(h.user.GetDialogRect(2), (DialogRect{50, 60, 0, 0}));
  // Reading a slot outside 0 to 2 answers the defaults; the write to slot 3 above left no trace.
  EXPECT_EQ(h.user.GetDialogRect(3), kNothingStored);
  EXPECT_EQ(h.user.GetDialogPosition(0).x, -10);
  EXPECT_EQ(h.user.GetDialogPosition(0).y, 20);
  EXPECT_EQ(h.user.GetLanguage(), L"nl");
  EXPECT_EQ(h.install.GetLanguage(), L"nl");
}

TEST(SettingsObjects, SaveKeepsTheEncodingTheFileWasReadIn) {
  TempFolder folder(L"QuorvelSettingsEncoding");
  // UTF-16 little endian with its byte order mark: 2 bytes, then 7 units of 2 bytes, 16 in all.
  // The text has zeros inside, so its length must be passed on; sizeof less 1 drops just the
  // terminator the compiler adds.
  static const char kUtf16[] = "\xFF\xFE[\0S\0]\0\n\0x\0=\0\xE9\0";
  ASSERT_TRUE(folder.Write(L"Settings.ini", std::string(kUtf16, sizeof(kUtf16) - 1)));
  Holder h;
  h.settings.Open(folder.Path().c_str(), L"Settings.ini");
  ASSERT_TRUE(h.settings.Save());
  std::string bytes = folder.Read(L"Settings.ini");
  ASSERT_GT(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The three units of the line x=é, 6 bytes, must be in the saved file unchanged. A save in a
  // single-byte encoding would have no zeros between them.
  EXPECT_NE(bytes.find(std::string("x\0=\0\xE9\0", 6)), std::string::npos);
}

TEST(SettingsObjects, FailedSaveKeepsTheFileAndTellsWhy) {
  TempFolder folder(L"QuorvelSettingsReadOnly");
  ASSERT_TRUE(folder.Write(L"Settings.ini", "[Settings]\r\nLanguage=NL"));
  SetFileAttributesW(folder.Path(L"Settings.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  Holder h;
  h.settings.Open(folder.Path().c_str(), L"Settings.ini");
  h.user.SetLanguage(L"EN");
  // Cleared first, so that the code read after Save() was set by that call. It has to be read
  // before another Windows call can replace it.
  SetLastError(0);
  EXPECT_FALSE(h.settings.Save());
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(folder.Read(L"Settings.ini"), "[Settings]\r\nLanguage=NL");
  SetFileAttributesW(folder.Path(L"Settings.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  // The failure leaves the holder opened, so the same object can save again without a second
  // Open().
  EXPECT_TRUE(h.settings.Save());  // may be retried
}

// Notes each call in a log shared by reference, so one string shows the order across several
// objects. The log must outlive them.
struct RecordingObject : IPersistentObject {
  RecordingObject(const wchar_t* name, std::wstring& log) : m_Name(name), m_Log(log) {}
  void Load(CINIFile&) override { m_Log += m_Name + L".load "; }
  void Save(CINIFile&) override { m_Log += m_Name + L".save "; }
  std::wstring m_Name;
  std::wstring& m_Log;
};

TEST(SettingsHolder, ObjectsLoadAndSaveInRegistrationOrderOnlyOnceOpened) {
  TempFolder folder(L"QuorvelSettingsOrder");
  std::wstring log;
  RecordingObject a(L"a", log), b(L"b", log);
  CSettings settings;
  // b goes in before a, so the expected log tells registration order from order by name or by
  // place in memory.
  settings.AddObject(&b);
  settings.AddObject(&a);
  EXPECT_FALSE(settings.IsOpened());
  EXPECT_TRUE(settings.Save());  // never opened: nothing is written
  EXPECT_EQ(log, L"");
  EXPECT_EQ(settings.GetFilePath(), L"");
  settings.Open(folder.Path().c_str(), L"x.ini");
  EXPECT_TRUE(settings.IsOpened());
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(log, L"b.load a.load b.save a.save ");
  // With no keys to write, the save still creates the file: it is empty, not "(missing)".
  EXPECT_EQ(folder.Read(L"x.ini"), "");
}

TEST(SettingsHolder, OpensInTheApplicationDataFolderCreatingItsSubfolder) {
  // The process id keeps test runs that go on at the same time out of each other's folders.
  const std::wstring name = L"Quorvel Test Settings-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folder = AppData() + L"\\" + name;
  TempFolder::RemoveTree(folder);
  {
    Holder h;
    ASSERT_TRUE(h.settings.OpenInSpecialFolder(name.c_str(), true, L"Settings.ini"));
    EXPECT_EQ(h.settings.GetFolder(), folder);
    EXPECT_EQ(h.settings.GetFilePath(), folder + L"\\Settings.ini");
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD(FILE_ATTRIBUTE_DIRECTORY));
    h.user.SetLanguage(L"NL");
    ASSERT_TRUE(h.settings.Save());
  }
  Holder again;  // the folder exists now
  ASSERT_TRUE(again.settings.OpenInSpecialFolder(name.c_str(), true, L"Settings.ini"));
  EXPECT_EQ(again.user.GetLanguage(), L"NL");
  TempFolder::RemoveTree(folder);
}

// Only the last level is created: a missing parent fails, and the holder still names the
// file it would have used, writes nothing and reports success when asked to save.
TEST(SettingsHolder, FolderThatCannotBeMadeLeavesDefaultsAndSavesNothing) {
  // [ERROR] is also a placeholder in the text of the report. Having it in the path shows whether
  // filling in the error would wrongly change the path as well.
  const std::wstring parent = L"Quorvel Test [ERROR]-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring name = parent + L"\\sub";
  Holder h;
  SetLastError(0);
  EXPECT_FALSE(h.settings.OpenInSpecialFolder(name.c_str(), true, L"Settings.ini"));
  const DWORD error = GetLastError();
  EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));
  const std::wstring path = AppData() + L"\\" + name + L"\\Settings.ini";
  EXPECT_EQ(h.settings.GetFilePath(), path);
  EXPECT_FALSE(h.settings.IsOpened());
  EXPECT_EQ(h.install.GetLanguage(), L"EN");
  EXPECT_EQ(h.user.GetDialogRect(0), kNothingStored);
  EXPECT_TRUE(h.settings.Save());
  EXPECT_EQ(GetFileAttributesW((AppData() + L"\\" + parent).c_str()), INVALID_FILE_ATTRIBUTES);

  // The start-up's report: the path and the error, the path's bracketed word left alone.
  ShellFakes::Install();
  ReportSettingsFileError(h.settings, error);
  RestoreShellCalls();
  CText description(L"[E]");
  // The expected description is made by the same routine with the same code, so the test holds in
  // whatever language Windows describes its errors.
  description.ReplaceWithSystemError(L"[E]", error, L"", true);
  ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
  const ShownBox& box = ShellFakes::Boxes()[0];
  EXPECT_EQ(box.text, L"The Quorvel settings file could not be accessed at \"" + path +
                          L"\".\nChanged settings will probably not be saved when you close "
                          L"Quorvel.\n\nThe error was: " +
                          description.GetString());
  // The description begins with the error number, and ERROR_PATH_NOT_FOUND is 3.
  EXPECT_EQ(description.GetString().substr(0, 4), L"3 - ");
  EXPECT_EQ(box.caption, L"Quorvel - Error accessing settings file");
  EXPECT_EQ(box.type, 0x30u);
  EXPECT_EQ(box.owner, static_cast<HWND>(nullptr));
}

}  // namespace
