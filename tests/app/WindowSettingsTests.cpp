// The windows on the program's own settings objects and language modules: what the settings
// dialog lists and stores, and the settings file that closing the main window writes.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"
#include "WindowTestKit.h"
#include "app/LanguageModules.h"
#include "app/MainDlg.h"
#include "app/Settings.h"
#include "app/SettingsDlg.h"
#include "app/UserSettings.h"
#include "resources/ResourceIds.h"

namespace {

using namespace window_test;

// Folder of the running test program, without a trailing backslash, so callers add their own
// separator. The null module handle means the executable itself.
std::wstring TestProgramFolder() {
  wchar_t path[MAX_PATH + 1] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.rfind(L'\\'));
}

// Runs the windows on real settings objects instead of the kit's fake. The program's globals point
// at this fixture's members, so TearDown clears them before the members are destroyed.
class WindowSettingsTest : public ::testing::Test, public CWindowTest {
protected:
  WindowSettingsTest() : m_Folder(L"QuorvelWindowSettings") {}
  void SetUp() override {
    SetUpWindows();
    // Must follow SetUpWindows, which installs the fake settings entry.
    SetShellSettings(nullptr);  // the program's own: the objects below
    m_Holder.AddObject(&m_User);
    m_Holder.Open(m_Folder.Path().c_str(), L"Settings.ini");
    g_Settings = &m_Holder;
    g_UserSettings = &m_User;
    std::wstring dutch = TestProgramFolder() + L"\\langtest\\LangNL.dll";
    // The copy's name has to match the pattern given to Load below, or the module would not be
    // found.
    ASSERT_TRUE(CopyFileW(dutch.c_str(), m_Folder.Path(L"Quorvel_NL.dll").c_str(), FALSE));
    g_LanguageModules.Load(m_Folder.Path(), L"Quorvel_*.dll", 40022, 40023);
    // A fixed starting language, so that choosing Dutch is a real change.
    m_User.SetLanguage(L"EN");
  }
  void TearDown() override {
    g_LanguageModules.Clear();  // frees the library before its folder goes
    g_Settings = nullptr;
    g_UserSettings = nullptr;
    TearDownWindows();
  }

  // Declared first and so destroyed last: the folder outlives the settings objects that use it.
  TempFolder m_Folder;
  CSettings m_Holder;
  CUserSettings m_User;
};

TEST_F(WindowSettingsTest, SettingsDialogListsTheModulesAndStoresTheChosenCode) {
  CSettingsDlg dialog(nullptr);
  std::vector<std::wstring> entries;
  HWND shown = nullptr;
  CScript script;
  // The steps run from timer ticks inside the modal loop of Create below; the wait fills in the
  // dialog's handle before the next step uses it.
  script.WaitForDialog(L"Quorvel - Settings", &shown).Do([&]() {
    HWND list = dialog.GetLanguageList();
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[128] = {};
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand. Entry 0 is Dutch.
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_LANGUAGE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    // Moved before OK is pressed, so that closing has a known place to store.
    SetWindowPos(shown, nullptr, 25, 35, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(shown, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_OK, BN_CLICKED), 0);
  });
  script.Start();
  // Blocks until the script presses OK or its time limit closes the dialog.
  dialog.Create(ModalParams(IDD_SETTINGS));
  EXPECT_FALSE(script.TimedOut());
  std::vector<std::wstring> expected = {L"Dutch (Nederlands)", L"English"};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(m_User.GetLanguage(), L"NL");
  EXPECT_EQ(m_User.GetDialogPosition(kSettingsDialogSlot).x, 25);
  EXPECT_EQ(m_User.GetDialogPosition(kSettingsDialogSlot).y, 35);
  EXPECT_EQ(ShellFakes::Boxes().size(), 1u);  // the restart notice
  EXPECT_EQ(m_Folder.Read(L"Settings.ini"), "(missing)") << "the dialog writes no file";
}

TEST_F(WindowSettingsTest, ClosingTheMainWindowWritesThePlacesAndTheLanguage) {
  // Stored without opening the about box; it must come out as the Dlg2 lines, 12 and 13.
  m_User.SetDialogPosition(kAboutBoxSlot, POINT{12, 13});
  CMainDlg main;
  CDialogWindowParams params = ModalParams(IDD_MAIN);
  // Modeless, so Create returns and the test itself can move and close the window.
  params.modal = false;
  params.className = L"QuorvelMain";
  ASSERT_EQ(main.Create(params), 0);
  SetWindowPos(main.GetHwnd(), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Measured before closing, as the handle is no use afterwards; the size lines expected below
  // come from it.
  RECT r = WindowRect(main.GetHwnd());
  SendMessageW(main.GetHwnd(), WM_CLOSE, 0, 0);
  TakeQuitMessage();
  std::string file = m_Folder.Read(L"Settings.ini");
  const std::string lines[] = {
      "Language=EN",
      "PositionXDlg0=40",
      "PositionYDlg0=50",
      "SizeXDlg0=" + std::to_string(r.right - r.left),
      "SizeYDlg0=" + std::to_string(r.bottom - r.top),
      "PositionXDlg1=-2147483648",
      "PositionXDlg2=12",
      "PositionYDlg2=13",
  };
  // Each line is searched for on its own, so neither order nor further entries matter.
  for (const std::string& line : lines) EXPECT_NE(file.find(line), std::string::npos) << line;
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

}  // namespace
