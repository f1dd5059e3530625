// The main window, made from its real template: its look, its saved position, closing and
// saving (with the retry box), the end of a session, and the menu's commands.
#include <gtest/gtest.h>

#include <memory>

#include "WindowTestKit.h"
#include "app/MainDlg.h"
#include "QuorvelVersion.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

using namespace window_test;

// Joins the googletest fixture with the window helpers, which supply the settings object that
// records stores and saves, and the fake boxes, viewer and shell. Tests preset answers in these,
// send messages to a real window and read back what was recorded.
class MainWindowTest : public ::testing::Test, public CWindowTest {
protected:
  void SetUp() override { SetUpWindows(); }
  void TearDown() override {
    m_pMain.reset();  // destroys a window a test left open
    TearDownWindows();
  }

  // Opens the main window as the entry function does.
  HWND Open() {
    // In a test that opens the window several times, this also destroys the previous object.
    m_pMain.reset(new CMainDlg);
    CDialogWindowParams params = ModalParams(IDD_MAIN);
    // The helper fills in parameters for a modal dialog; the main window is modeless, so Create
    // returns at once and the test itself sends the messages.
    params.modal = false;
    params.showMode = 1;
    params.className = L"QuorvelMain";
    // Create returns 0 on success. EXPECT does not leave the function, so a failure still reaches
    // the caller as the handle it gets.
    EXPECT_EQ(m_pMain->Create(params), 0);
    return m_pMain->GetHwnd();
  }
  // Sends the command as a menu choice would, with no notification code and no control handle.
  // SendMessageW returns only after the command has been handled, so its results can be checked
  // right away.
  static LRESULT Command(HWND window, WORD id) {
    return SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }
  // The stored form keeps width and height, while RECT keeps edges: left 30 and right 430 match x
  // 30 and cx 400.
  static void ExpectSameRect(const CWindowRect& stored, const RECT& r) {
    EXPECT_EQ(stored.x, r.left);
    EXPECT_EQ(stored.y, r.top);
    EXPECT_EQ(stored.cx, r.right - r.left);
    EXPECT_EQ(stored.cy, r.bottom - r.top);
  }

  std::unique_ptr<CMainDlg> m_pMain;
};

TEST_F(MainWindowTest, OpensAsQuorvelMainWithMenuIconsAndExitButton) {
  HWND main = Open();
  ASSERT_NE(main, static_cast<HWND>(nullptr));
  EXPECT_EQ(FindWindowW(L"QuorvelMain", nullptr), main);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(WindowText(main), L"Quorvel");
  HMENU menu = GetMenu(main);
  ASSERT_NE(menu, static_cast<HMENU>(nullptr));
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(WindowText(GetDlgItem(main, IDC_MAIN_EXIT)), L"&Exit");
  EXPECT_NE(m_pMain->GetBigIcon(), static_cast<HICON>(nullptr));
  EXPECT_NE(m_pMain->GetSmallIcon(), static_cast<HICON>(nullptr));
  EXPECT_EQ(SendMessageW(main, WM_GETICON, ICON_BIG, 0),
            reinterpret_cast<LRESULT>(m_pMain->GetBigIcon()));
  EXPECT_EQ(SendMessageW(main, WM_GETICON, ICON_SMALL, 0),
            reinterpret_cast<LRESULT>(m_pMain->GetSmallIcon()));
  // Opening the window must not write the settings.
  EXPECT_EQ(settings.saveCalls, 0);
}

TEST_F(MainWindowTest, StoredPositionIsAppliedClampedAndTheSizeStaysTheTemplates) {
  // First opened without a stored position, to learn the size that the template gives on this
  // machine.
  HWND unplaced = Open();
  RECT templateRect = WindowRect(unplaced);
  m_pMain.reset();
  // Destroying the main window posts a quit message. It has to be taken out of the queue, or the
  // next message loop would end at once.
  TakeQuitMessage();

  // The limits come from the real work area, so the expected values hold for any screen size. With
  // a work area ending at 1920 by 1040, the far position becomes 1856, 1008, which leaves 64 by 32
  // pixels in view; -500 becomes 0.
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  struct Case {
    int x, y;
    LONG expectedX, expectedY;
  } cases[] = {
      {40, 50, 40, 50},
      {100000, 100000, work.right - 64, work.bottom - 32},
      {-500, 20, 0, 20},
  };
  for (const Case& c : cases) {
    // The odd size differs from the template's on purpose: it must be ignored when the position is
    // applied.
    settings.rects[kMainWindowSlot] = CWindowRect(c.x, c.y, 999, 888);
    HWND main = Open();
    RECT r = WindowRect(main);
    EXPECT_EQ(r.left, c.expectedX) << c.x;
    EXPECT_EQ(r.top, c.expectedY) << c.y;
    EXPECT_EQ(r.right - r.left, templateRect.right - templateRect.left);
    EXPECT_EQ(r.bottom - r.top, templateRect.bottom - templateRect.top);
    m_pMain.reset();
    TakeQuitMessage();
  }
}

// Whichever way the window is closed, the same steps follow: its rectangle is stored, the settings
// are saved once, the window is destroyed and the loop is told to end with code 0.
TEST_F(MainWindowTest, EveryWayOfClosingStoresTheRectangleSavesAndEndsTheLoop) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
  } cases[] = {
      {"close box", WM_CLOSE, 0},
      {"system menu", WM_SYSCOMMAND, SC_CLOSE},
      {"Exit button and menu item", WM_COMMAND, MAKEWPARAM(IDC_MAIN_EXIT, BN_CLICKED)},
  };
  for (const Case& c : cases) {
    settings.saveCalls = 0;
    HWND main = Open();
    SetWindowPos(main, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Read before the message is sent, since the window no longer exists afterwards.
    RECT before = WindowRect(main);
    SendMessageW(main, c.msg, c.wParam, 0);
    EXPECT_FALSE(IsWindow(main)) << c.name;
    EXPECT_EQ(settings.saveCalls, 1) << c.name;
    ExpectSameRect(settings.rects[kMainWindowSlot], before);
    // Starts at -1, so that the 0 expected below can only come from the quit message.
    int exitCode = -1;
    EXPECT_TRUE(TakeQuitMessage(&exitCode)) << c.name;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(m_pMain->GetExitCode(), 0);
  }
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

// The rectangle of a minimised window is not where the user had placed it. Storing that one would
// lose the position for the next start, so the restored rectangle has to be stored instead.
TEST_F(MainWindowTest, ClosingWhileMinimisedStoresTheRestoredRectangle) {
  HWND main = Open();
  SetWindowPos(main, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT restored = WindowRect(main);
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(main));
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  ExpectSameRect(settings.rects[kMainWindowSlot], restored);
}

// A failed save shows a box, and its answer decides: Abort gives up closing, Retry saves again,
// and Ignore closes anyway. In the second case the first save fails, Retry is answered and the
// second save succeeds, which makes two saves but one box.
TEST_F(MainWindowTest, FailedSaveAsksAbortRetryIgnore) {
  struct Case {
    const char* name;
    std::vector<bool> saves;
    std::vector<int> answers;
    bool closed;
    int saveCalls;
    size_t boxes;
  } cases[] = {
      {"Abort keeps the window open", {false}, {IDABORT}, false, 1, 1},
      {"Retry saves after the cause is gone", {false, true}, {IDRETRY}, true, 2, 1},
      {"one box per failed attempt", {false, false}, {IDRETRY, IDIGNORE}, true, 2, 2},
      {"Ignore closes without saving", {false}, {IDIGNORE}, true, 1, 1},
  };
  const std::wstring prefix =
      L"An error occured saving the settings to the settings file.\n\nThe error was: 5 - ";
  for (const Case& c : cases) {
    ShellFakes::Boxes().clear();
    settings.saveCalls = 0;
    // The answers are used up one by one, and a save after the last of them succeeds. The Abort
    // case relies on this when it closes the window later on.
    settings.saveAnswers.assign(c.saves.begin(), c.saves.end());
    settings.saveError = ERROR_ACCESS_DENIED;
    AnsweringBoxes::Install(c.answers);
    HWND main = Open();
    // The result tells whether the window was closed, so it is false only after Abort.
    EXPECT_EQ(m_pMain->CloseAndSave(CMainDlg::kClose), c.closed) << c.name;
    EXPECT_EQ(IsWindow(main) == FALSE, c.closed) << c.name;
    EXPECT_EQ(settings.saveCalls, c.saveCalls) << c.name;
    ASSERT_EQ(ShellFakes::Boxes().size(), c.boxes) << c.name;
    for (const ShownBox& box : ShellFakes::Boxes()) {
      EXPECT_EQ(box.owner, main);
      // Only the start is compared, because the system's description after the code depends on the
      // language of Windows.
      EXPECT_EQ(box.text.compare(0, prefix.size(), prefix), 0) << c.name;
      EXPECT_GT(box.text.size(), prefix.size()) << "the system's text follows the code";
      EXPECT_EQ(box.caption, L"Quorvel - Error saving settings");
      EXPECT_EQ(box.type, 0x132u);
    }
    if (!c.closed) {
      // The user may try again later; now it saves.
      SendMessageW(main, WM_CLOSE, 0, 0);
      EXPECT_FALSE(IsWindow(main));
    }
    // Takes away the quit message of this round, so that it does not reach the next one.
    TakeQuitMessage();
  }
}

// WM_ENDSESSION with FALSE means that the session goes on after all, so nothing is stored or
// saved. With TRUE the settings are saved and the result is 1, but the window is not destroyed and
// no quit message is posted.
TEST_F(MainWindowTest, EndOfSessionSavesButLeavesTheWindow) {
  HWND main = Open();
  EXPECT_EQ(SendMessageW(main, WM_ENDSESSION, FALSE, 0), 0);
  EXPECT_EQ(settings.saveCalls, 0);
  EXPECT_EQ(settings.positionStores[kMainWindowSlot], 0);

  RECT r = WindowRect(main);
  EXPECT_EQ(SendMessageW(main, WM_ENDSESSION, TRUE, 0), 1);
  EXPECT_EQ(settings.saveCalls, 1);
  ExpectSameRect(settings.rects[kMainWindowSlot], r);
  EXPECT_TRUE(IsWindow(main));
  EXPECT_FALSE(TakeQuitMessage());

  // A failed save answered with Abort gives 0, and the window stays as it was.
  settings.saveAnswers = {false};
  AnsweringBoxes::Install({IDABORT});
  EXPECT_EQ(SendMessageW(main, WM_ENDSESSION, TRUE, 0), 0);
  EXPECT_EQ(ShellFakes::Boxes().size(), 1u);
  EXPECT_TRUE(IsWindow(main));
}

// Windows turns Escape in a dialog into the command IDCANCEL. The main window must not close on
// it, and a command id it does not know is ignored as well.
TEST_F(MainWindowTest, EscapeAndUnknownCommandsDoNothing) {
  HWND main = Open();
  Command(main, IDCANCEL);
  Command(main, 4711);
  EXPECT_TRUE(IsWindow(main));
  EXPECT_EQ(settings.saveCalls, 0);
  EXPECT_TRUE(ShellFakes::Boxes().empty());
  EXPECT_TRUE(ShellFakes::ViewerCalls().empty());
}

TEST_F(MainWindowTest, HelpCommandsAndF1OpenTheirTopics) {
  HWND main = Open();
  struct Case {
    UINT msg;
    WORD id;
    const wchar_t* topic;
  } cases[] = {
      {WM_COMMAND, IDM_HELP_WINDOW, L"main-window.html"},
      {WM_HELP, 0, L"main-window.html"},
      {WM_COMMAND, IDM_HELP_INTRODUCTION, L"introduction.html"},
      {WM_COMMAND, IDM_SUPPORT, L"support.html"},
  };
  for (const Case& c : cases) {
    ShellFakes::ViewerCalls().clear();
    // WM_HELP carries a pointer to this structure, which must begin with its own size. It names
    // the main window itself as the place where F1 was pressed.
    HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, main, 0, {0, 0}};
    if (c.msg == WM_HELP) SendMessageW(main, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    else Command(main, c.id);
    ASSERT_EQ(ShellFakes::ViewerCalls().size(), 1u) << c.topic;
    EXPECT_EQ(ShellFakes::ViewerCalls()[0].file, TopicAddress(c.topic));
  }
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

TEST_F(MainWindowTest, CheckForUpdatesOpensTheUpdatePageFromTheMenu) {
  HWND main = Open();
  Command(main, IDM_CHECK_UPDATES);
  ASSERT_EQ(ShellFakes::ShellCalls().size(), 1u);
  const ShellCall& call = ShellFakes::ShellCalls()[0];
  EXPECT_EQ(call.owner, main);
  EXPECT_EQ(call.verb, L"open");
  EXPECT_EQ(call.file,
            L"http://update.example.invalid/"
            L"x?action=version&lang=en&app=qv&version=" QUORVEL_VERSION_URL_W L"&source=menu");
  EXPECT_TRUE(ShellFakes::Boxes().empty());

  // A failure is reported in a box the main window owns.
  ShellFakes::ShellResult() = 2;
  // The box recorded by this second call is the only one, as the first call was checked to show
  // none.
  Command(main, IDM_CHECK_UPDATES);
  ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
  EXPECT_EQ(ShellFakes::Boxes()[0].owner, main);
  EXPECT_EQ(ShellFakes::Boxes()[0].caption, L"Quorvel - Error opening on-line update web page");
}

// The command does not return while the modal dialog runs, so a script set up beforehand does the
// checking from inside: it waits for the caption, looks at both windows and cancels the dialog.
TEST_F(MainWindowTest, SettingsAndAboutOpenAsModalDialogsOfTheMainWindow) {
  HWND main = Open();
  struct Case {
    WORD id;
    const wchar_t* caption;
    int slot;
  } cases[] = {
      {IDM_EDIT_SETTINGS, L"Quorvel - Settings", kSettingsDialogSlot},
      {IDM_ABOUT, L"Quorvel - About Quorvel", kAboutBoxSlot},
  };
  for (const Case& c : cases) {
    HWND dialog = nullptr;
    HWND owner = nullptr;
    // Starts as TRUE, so the check below fails if the script's step never ran.
    BOOL mainEnabled = TRUE;
    LRESULT icon = 0;
    CScript script;
    script.WaitForDialog(c.caption, &dialog).Do([&]() {
      owner = GetWindow(dialog, GW_OWNER);
      mainEnabled = IsWindowEnabled(main);
      icon = SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0);
      // Posted rather than sent, so that this step is finished before the dialog begins to end.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // Must come before the command, which blocks until the dialog has gone.
    script.Start();
    Command(main, c.id);  // returns when the dialog has ended
    EXPECT_TRUE(script.Finished()) << c.caption;
    EXPECT_FALSE(script.TimedOut()) << c.caption;
    EXPECT_EQ(owner, main) << c.caption;
    EXPECT_FALSE(mainEnabled) << "disabled while the dialog runs";
    EXPECT_EQ(icon, reinterpret_cast<LRESULT>(m_pMain->GetSmallIcon())) << c.caption;
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(IsWindow(dialog));
    // Cancelling still stores the dialog's position, exactly once and in its own slot.
    EXPECT_EQ(settings.positionStores[c.slot], 1) << c.caption;
  }
  EXPECT_EQ(settings.saveCalls, 0);  // only closing the main window saves
}

}  // namespace
