/*
 * Exercises program start and end inside the test process: the loaded texts, the modes RunProgram
 * chooses, the Windows version gate, the catch-all report and the single-instance check. The
 * StartUpTest fixture swaps the command line, the shell calls and the shell settings for fakes, so
 * a test writes g_CommandLine, calls the start-up function and then reads the recorded boxes and
 * counters. Window mode blocks until its main window closes, so a script that closes it has to be
 * started before the run. The DupAppPreventer tests use real mutexes and windows instead, under
 * names unique to the process.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShellFakes.h"
#include "WindowTestKit.h"
#include "app/App.h"
#include "app/CmdLine.h"
#include "app/DupAppPreventer.h"
#include "app/LanguageModules.h"
#include "app/SEHandler.h"
#include "app/Settings.h"
#include "app/StartUp.h"
#include "app/UserSettings.h"
#include "QuorvelVersion.h"
#include "foundation/Text.h"
#include "tests/common/FileBytes.h"

namespace {

TEST(AppStrings, TextsLoadExactly) {
  struct Case {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {40003,
       L"This is a beta version of Quorvel.  While it is fully useable, we cannot guarantee "
       L"that the final version will behave identically to this one.  We might somewhat "
       L"improve/change the script language, so please take this into consideration when "
       L"designing your templates."},
      {40004, L"Quorvel - Beta version"},
      {40012, L"There was an error opening the help page.\n\nThe error was: [ERROR]"},
      {40013, L"Quorvel - Error opening help page"},
      {40016,
       L"There was an error opening the on-line update web page.  We are sorry for the "
       L"inconvenience.\nYou can check for Quorvel updates yourself at:\nhttp://[HOST]/\n\n"
       L"The error was: [ERROR]"},
      {40017, L"Quorvel - Error opening on-line update web page"},
      {40020, L"[INSTALLPATH]\\Help\\Quorvel_EN.chm"},
      {40021, L"The help page cannot be located.  Please re-install Quorvel to fix this problem."},
      {40029,
       L"http://[HOST]/"
       L"x?action=version&lang=en&app=qv&version=" QUORVEL_VERSION_URL_W L"&source=[SOURCE]"},
      {40035, L"about-quorvel-window.html"},
      {40036, L"command-line-usage.html"},
      {40038, L"main-window.html"},
      {40039, L"settings-window.html"},
      {40040, L"support.html"},
      {40042, L"introduction.html"},
      {40053,
       L"Your Windows version is too old to run Quorvel.  Quorvel is only supported on "
       L"Windows 2000, XP, Vista, 7 or newer Windows versions."},
      {40054, L"Quorvel - Windows version not supported"},
      {40055,
       L"The Quorvel settings file could not be accessed at \"[FILEPATH]\".\nChanged settings "
       L"will probably not be saved when you close Quorvel.\n\nThe error was: [ERROR]"},
      {40056, L"Quorvel - Error accessing settings file"},
      {40060,
       L"An unknown unhandled error occurred.  Quorvel will be closed automatically.\n\n"
       L"Please contact Hobbrin about this error."},
      {40061, L"Quorvel - Unhandled error"},
  };
  // The id is printed on a mismatch, since the table holds many long texts and the text alone
  // would not show which entry failed.
  for (const Case& c : cases) EXPECT_EQ(CText(c.id, L"missing").GetString(), c.text) << c.id;
}

// The shipped 32-bit program may use the 4 GB that 64-bit Windows gives it, not only 2 GB.
TEST(AppImage, TheProgramIsLargeAddressAware) {
  wchar_t exe[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring program(exe);
  // Quorvel.exe is looked for beside the test program: everything after the last backslash of the
  // test's own path is replaced.
  program = program.substr(0, program.rfind(L'\\')) + L"\\Quorvel.exe";
  std::string image;
  ASSERT_TRUE(ReadTestFileBytes(program, image));
  // Both size checks come before the casts they protect: the first covers reading e_lfanew, the
  // second the file header it leads to. The 4 is the length of the PE signature that stands before
  // that header.
  ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  ASSERT_LT(size_t(dos->e_lfanew) + 4 + sizeof(IMAGE_FILE_HEADER), image.size());
  const IMAGE_FILE_HEADER* header =
      reinterpret_cast<const IMAGE_FILE_HEADER*>(image.data() + dos->e_lfanew + 4);
  EXPECT_NE(header->Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
}

// Holds the command line for the next run. The fake returns this very buffer, so a test changes
// the line by writing here, without installing the fake again. Texts have to fit in 127 characters
// and the terminator.
wchar_t g_CommandLine[128];
LPWSTR WINAPI CommandLineFake() { return g_CommandLine; }

// Gives each test fresh fakes and clears the globals a run leaves behind. The fixture object
// outlives the runs made in a test, so the script steps may store what they see in its members.
class StartUpTest : public ::testing::Test {
protected:
  void SetUp() override {
    ShellFakes::Install();
    SetShellSettings(&m_Settings);
    SetCommandLineFunction(CommandLineFake);
  }
  void TearDown() override {
    SetCommandLineFunction(nullptr);
    SetShellSettings(nullptr);
    RestoreShellCalls();
    CSEHandler::Uninstall();  // a later fault in the tests must not wait for a box
    g_App = nullptr;          // the run's objects are gone
    g_Settings = nullptr;
    g_InstallSettings = nullptr;
    g_UserSettings = nullptr;
  }

  // Closes the main window of window mode once it is shown, noting what it looked like.
  void CloseMainWindowWhenShown(window_test::CScript& script) {
    script
        .Wait([this]() {
          // The handle is kept for the next step and for the test, which later checks that the
          // window is gone. FindWindowW also finds hidden windows, which is why visibility is
          // recorded separately.
          m_MainWindow = FindWindowW(L"QuorvelMain", nullptr);
          return m_MainWindow != nullptr;
        })
        .Do([this]() {
          m_MainVisible = IsWindowVisible(m_MainWindow) != FALSE;
          // Posted, not sent, so the close arrives through the message loop of the run under test.
          PostMessageW(m_MainWindow, WM_CLOSE, 0, 0);
        });
    script.Start();
  }

  window_test::CFakeShellSettings m_Settings;
  HWND m_MainWindow = nullptr;
  bool m_MainVisible = false;
};

// Any argument text selects command line mode, even text that yields no items. The third line
// shows it: its argument text is a pair of quotes, which parses to an empty list, yet the run
// takes the command line path, shows the feedback box and still returns 0.
TEST_F(StartUpTest, NoticeAtEveryStartThenExitCodeZero) {
  const wchar_t* lines[] = {L"\"Z:\\bin\\Quorvel.exe\"", L"\"Z:\\bin\\Quorvel.exe\" /set a b",
                            L"Quorvel.exe \"\""};
  for (const wchar_t* line : lines) {
    ShellFakes::Boxes().clear();
    wcscpy(g_CommandLine, line);
    // Compares pointers, not texts: just the first entry of the table stands for window mode.
    bool commandLineMode = line != lines[0];
    window_test::CScript script;
    // Has to be started before RunProgram, which does not return in window mode until the main
    // window closes. In command line mode the script stays unstarted.
    if (!commandLineMode) CloseMainWindowWhenShown(script);
    EXPECT_EQ(RunProgram(GetModuleHandleW(nullptr)), 0) << line;
    EXPECT_FALSE(script.TimedOut());
    ASSERT_EQ(ShellFakes::Boxes().size(), commandLineMode ? 2u : 1u) << line;
    const ShownBox& box = ShellFakes::Boxes()[0];
    EXPECT_EQ(box.owner, static_cast<HWND>(nullptr));
    EXPECT_EQ(box.text, CText(40003, L"").GetString());
    EXPECT_EQ(box.caption, L"Quorvel - Beta version");
    EXPECT_EQ(box.type, 0x30u);
    if (commandLineMode) {
      // The processor's pass follows the notice: nothing in it reports, so 40085 does.
      const ShownBox& feedback = ShellFakes::Boxes()[1];
      EXPECT_EQ(feedback.owner, static_cast<HWND>(nullptr));
      EXPECT_EQ(feedback.text, L"Nothing specified to process");
      EXPECT_EQ(feedback.caption, L"Quorvel - Error processing");
      EXPECT_EQ(feedback.type, 0x30u);
    }
  }
  EXPECT_EQ(&GetCurrentResourceModule(), &g_ResourceModule);
  EXPECT_EQ(g_ResourceModule.GetModule(), GetModuleHandleW(nullptr));
  EXPECT_EQ(g_ResourceModule.GetFallbackModule(), GetModuleHandleW(nullptr));
}

TEST_F(StartUpTest, WindowModeRunsTheMainWindowUntilItIsClosed) {
  // The second line ends in blanks after the program name. They are skipped, the argument text is
  // empty, and window mode is chosen as for the first line.
  const wchar_t* lines[] = {L"\"Z:\\bin\\Quorvel.exe\"", L"\"Z:\\bin\\Quorvel.exe\"   "};
  for (const wchar_t* line : lines) {
    wcscpy(g_CommandLine, line);
    // Both passes share one fixture, so the counters and the window record start again; otherwise
    // the second pass would count 2 saves.
    m_Settings.saveCalls = 0;
    m_Settings.positionStores[kMainWindowSlot] = 0;
    m_MainWindow = nullptr;
    m_MainVisible = false;
    window_test::CScript script;
    CloseMainWindowWhenShown(script);
    EXPECT_EQ(RunProgram(GetModuleHandleW(nullptr)), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(m_MainVisible);
    EXPECT_FALSE(IsWindow(m_MainWindow));
    EXPECT_EQ(m_Settings.saveCalls, 1) << "closing the main window saves the settings";
    EXPECT_EQ(m_Settings.positionStores[kMainWindowSlot], 1);
  }
}

TEST_F(StartUpTest, WindowModeWithoutAMainWindowTemplateEndsAtOnce) {
  // Resource modules without the main window's template: no window, so no loop to wait in.
  HMODULE other = LoadLibraryW(L"TestFallback.dll");
  ASSERT_NE(other, static_cast<HMODULE>(nullptr));
  // Both modules are replaced, because a fallback still set to the program could supply the
  // template.
  g_ResourceModule.SetModule(other);
  g_ResourceModule.SetFallbackModule(other);
  window_test::CScript safety;  // closes a main window that should not be there
  safety.Start();
  EXPECT_EQ(RunWindowMode(), 0);
  EXPECT_FALSE(safety.TimedOut());
  EXPECT_EQ(FindWindowW(L"QuorvelMain", nullptr), static_cast<HWND>(nullptr));
  EXPECT_EQ(m_Settings.saveCalls, 0);
  // The program's module goes back in before the library is freed, so the global never refers to
  // an unloaded module.
  g_ResourceModule.SetModule(GetModuleHandleW(nullptr));
  g_ResourceModule.SetFallbackModule(GetModuleHandleW(nullptr));
  FreeLibrary(other);
}

// The run loads the settings file and the language modules: the program alone here, whose
// language the user's settings get.
TEST_F(StartUpTest, RunChoosesTheProgramsLanguage) {
  wcscpy(g_CommandLine, L"Quorvel.exe /x");
  EXPECT_EQ(RunProgram(GetModuleHandleW(nullptr)), 1);  // "/x" is no switch
  EXPECT_EQ(ShellFakes::Boxes().size(), 2u);            // the notice and the feedback
  CLanguageModule* english = g_LanguageModules.FindModule(L"EN");
  ASSERT_NE(english, static_cast<CLanguageModule*>(nullptr));
  EXPECT_EQ(english->module, GetModuleHandleW(nullptr));
  // Windows tells the current filter only as the result of setting another, so it is taken out for
  // the check and put back afterwards.
  LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
  EXPECT_EQ(current, &CSEHandler::ExceptionFilter);
  SetUnhandledExceptionFilter(current);
}

TEST_F(StartUpTest, VersionGate) {
  for (int32_t code = 0; code <= 12; ++code) {
    ShellFakes::Boxes().clear();
    // The first field turns true at code 5, but the expected answer depends on the code alone:
    // {true, 6} is still refused with 254 and one box, while {true, 7} passes with 0 and no box.
    WindowsVersion version = {code >= 5, code};
    EXPECT_EQ(CheckWindowsVersion(version), code <= 6 ? 254 : 0) << code;
    if (code > 6) {
      EXPECT_TRUE(ShellFakes::Boxes().empty()) << code;
      continue;
    }
    ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
    const ShownBox& box = ShellFakes::Boxes()[0];
    EXPECT_EQ(box.owner, static_cast<HWND>(nullptr));
    EXPECT_EQ(box.text, CText(40053, L"").GetString());
    EXPECT_EQ(box.caption, L"Quorvel - Windows version not supported");
    EXPECT_EQ(box.type, 0x10u);
  }
}

TEST_F(StartUpTest, CatchAllReport) {
  EXPECT_EQ(ReportEscapedException(), 255);
  ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
  const ShownBox& box = ShellFakes::Boxes()[0];
  EXPECT_EQ(box.owner, static_cast<HWND>(nullptr));
  EXPECT_EQ(box.text, CText(40060, L"").GetString());
  EXPECT_EQ(box.caption, L"Quorvel - Unhandled error");
  EXPECT_EQ(box.type, 0x10u);
}

// Makes the report itself fail. The test gets 255 only if ReportEscapedException lets nothing
// escape, as an exception leaving it would fail the test.
int WINAPI ThrowingMessageBox(HWND, LPCWSTR, LPCWSTR, UINT) { throw std::bad_alloc(); }

TEST_F(StartUpTest, CatchAllReportThatFailsStillGives255) {
  SetMessageBoxFunction(ThrowingMessageBox);
  EXPECT_EQ(ReportEscapedException(), 255);
}

// The process id keeps two test programs running at once from meeting each other's mutex or window
// class.
std::wstring UniqueName(const wchar_t* what) {
  return std::wstring(L"Quorvel_Test_") + what + L"_" + std::to_wstring(GetCurrentProcessId());
}

TEST(DupAppPreventer, FirstInstanceCreatesLaterOnesOpenAndLook) {
  std::wstring mutexName = UniqueName(L"Mutex");
  std::wstring className = UniqueName(L"Window");
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className.c_str();
  ASSERT_NE(RegisterClassW(&wc), 0);

  {
    // With the last flag false no mutex is created. That leaves the name free, so the next object
    // can still become the owner.
    CDupAppPreventer nobody(mutexName.c_str(), className.c_str(), true, false);
    EXPECT_FALSE(nobody.IsOwner());
    EXPECT_FALSE(nobody.IsOtherRunning());  // no window of the class yet
  }
  // Stays alive to the end of the test: the later object finds the mutex only while this owner
  // exists.
  CDupAppPreventer first(mutexName.c_str(), className.c_str(), true, true);
  EXPECT_TRUE(first.IsOwner());
  EXPECT_FALSE(first.IsOtherRunning());

  HWND window = CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  // A message-only window is not found by FindWindowW; a hidden top-level one is.
  DestroyWindow(window);
  window = CreateWindowExW(0, className.c_str(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, static_cast<HWND>(nullptr));
  // A window of the class exists by now, so the false answer comes from owning the mutex and not
  // from a failed search.
  EXPECT_FALSE(first.Check(true));  // the owner looks no further

  CDupAppPreventer second(mutexName.c_str(), className.c_str(), false, true);
  // Built with the third flag false, the object has not looked yet and reports no other instance
  // until Check is called.
  EXPECT_FALSE(second.IsOtherRunning());
  EXPECT_TRUE(second.Check(true));
  EXPECT_FALSE(second.IsOwner());
  EXPECT_EQ(second.GetOtherWindow(), window);
  // The window goes first, because Windows refuses to unregister a class that still has windows.
  DestroyWindow(window);
  UnregisterClassW(className.c_str(), GetModuleHandleW(nullptr));
}

TEST(DupAppPreventer, MutexLivesWithItsOwner) {
  std::wstring mutexName = UniqueName(L"Life");
  {
    CDupAppPreventer first(mutexName.c_str(), L"NoSuchClass", true, true);
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
    EXPECT_NE(h, static_cast<HANDLE>(nullptr));
    // A named mutex lives as long as any handle to it is open. Keeping this one would make the
    // second OpenMutexW succeed even though the owner had released its own.
    if (h) CloseHandle(h);
  }
  HANDLE gone = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
  EXPECT_EQ(gone, static_cast<HANDLE>(nullptr));
  if (gone) CloseHandle(gone);
}

}  // namespace
