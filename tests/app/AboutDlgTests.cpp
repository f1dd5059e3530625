// The About box, made from its real template and run modally: its texts, picture, title
// font, links (clicked through the shell seam), ending, position and help.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "WindowTestKit.h"
#include "app/AboutDlg.h"
#include "QuorvelVersion.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

using namespace window_test;

// The version macro is joined in as a literal, so the expected address follows the program's
// version.
const wchar_t kHomePage[] =
    L"http://update.example.invalid/"
    L"x?action=home&lang=en&app=qv&version=" QUORVEL_VERSION_URL_W L"&source=about";

class AboutBoxTest : public ::testing::Test, public CWindowTest {
protected:
  void SetUp() override {
    SetUpWindows();
    m_hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  }
  void TearDown() override { TearDownWindows(); }

  // Runs the box modally; body gets it once it is shown and must end it.
  void Run(std::function<void(HWND, CAboutDlg&)> body) {
    // Declared before the script, whose step refers to it and to window. The lambda takes window
    // by reference because it is still null when the step is set up.
    CAboutDlg box(m_hIcon);
    HWND window = nullptr;
    CScript script;
    script.WaitForDialog(L"Quorvel - About Quorvel", &window).Do([&]() { body(window, box); });
    script.Start();
    // The script has to be started before this call, which returns only once the box has ended.
    box.Create(ModalParams(IDD_ABOUT));
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut()) << "the box had to be closed by the safety net";
  }
  static void Press(HWND window, int id) {
    // Sends what a real click sends: the id and BN_CLICKED in wParam, the control's handle in
    // lParam.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
  }

  HICON m_hIcon = nullptr;
};

TEST_F(AboutBoxTest, ShowsTheVersionDateAndNoticeOfTheStringTable) {
  // The texts are copied while the box is open and compared after Run, when its controls are gone.
  std::wstring version, date, notice, title, moduleLink;
  LRESULT icon = 0;
  Run([&](HWND window, CAboutDlg&) {
    version = WindowText(GetDlgItem(window, IDC_ABOUT_VERSION));
    date = WindowText(GetDlgItem(window, IDC_ABOUT_DATE));
    notice = WindowText(GetDlgItem(window, IDC_ABOUT_NOTICE));
    title = WindowText(GetDlgItem(window, IDC_ABOUT_TITLE));
    moduleLink = WindowText(GetDlgItem(window, IDC_ABOUT_MODULE_LINK));
    icon = SendMessageW(window, WM_GETICON, ICON_SMALL, 0);
    Press(window, IDCANCEL);
  });
  EXPECT_EQ(version, L"Version: " QUORVEL_VERSION_W);
  EXPECT_EQ(date, L"Release date: March 3, 2011");
  EXPECT_EQ(notice, CText(40000, L"missing").GetString());
  EXPECT_EQ(title, L"Hobbrin' Quorvel");
  EXPECT_EQ(moduleLink, CAboutDlg::kModuleAddress) << "the module link shows its address";
  EXPECT_EQ(icon, reinterpret_cast<LRESULT>(m_hIcon));
}

TEST_F(AboutBoxTest, PictureAndTitleFontOfTheProgram) {
  HBITMAP shown = nullptr;
  BITMAP picture = {};
  LOGFONTW dialogFont = {}, titleFont = {};
  HFONT titleHandle = nullptr;
  RECT pictureArea = {};
  Run([&](HWND window, CAboutDlg& box) {
    shown = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageW(window, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    GetClientRect(GetDlgItem(window, IDC_ABOUT_PICTURE), &pictureArea);
    if (shown) GetObjectW(shown, sizeof(picture), &picture);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    GetObjectW(font, sizeof(dialogFont), &dialogFont);
    titleHandle =
        reinterpret_cast<HFONT>(SendDlgItemMessageW(window, IDC_ABOUT_TITLE, WM_GETFONT, 0, 0));
    GetObjectW(titleHandle, sizeof(titleFont), &titleFont);
    EXPECT_EQ(titleHandle, box.GetTitleFont());
    Press(window, IDCANCEL);
  });
  ASSERT_NE(shown, static_cast<HBITMAP>(nullptr));
  EXPECT_EQ(picture.bmWidth, 380);
  EXPECT_EQ(picture.bmHeight, 176);
  // Inside its sunken edge the control is exactly as large as the bitmap, so nothing is
  // stretched or cut.
  EXPECT_EQ(pictureArea.right, 380);
  EXPECT_EQ(pictureArea.bottom, 176);
  ASSERT_NE(dialogFont.lfHeight, 0);
  // 2.25 times the dialog font, the remainder dropped toward zero: -11 gives -24.
  EXPECT_EQ(titleFont.lfHeight, dialogFont.lfHeight * 18 / 8);
  EXPECT_EQ(-11 * 18 / 8, -24);
  EXPECT_EQ(std::wstring(titleFont.lfFaceName), std::wstring(dialogFont.lfFaceName));
}

TEST_F(AboutBoxTest, LinksOpenTheirTargetsThroughTheShellOwnedByTheBox) {
  HWND shown = nullptr;
  std::wstring homeTarget, moduleTarget;
  Run([&](HWND window, CAboutDlg& box) {
    shown = window;
    homeTarget = box.GetHomePageTarget();
    moduleTarget = box.GetModuleTarget();
    // A left click on the home-page link; Space released on the module link.
    SendDlgItemMessageW(window, IDC_ABOUT_HOMEPAGE, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    SendDlgItemMessageW(window, IDC_ABOUT_MODULE_LINK, WM_KEYUP, VK_SPACE, 0);
    SendDlgItemMessageW(window, IDC_ABOUT_MODULE_LINK, WM_KEYUP, VK_RETURN, 0);  // no click
    Press(window, IDCANCEL);
  });
  EXPECT_EQ(homeTarget, kHomePage);
  EXPECT_EQ(moduleTarget, CAboutDlg::kModuleAddress);
  // Two calls for three messages: the Return key opened nothing. The assertion also guards the
  // indexing in the loop below.
  ASSERT_EQ(ShellFakes::ShellCalls().size(), 2u);
  const wchar_t* expected[] = {kHomePage, CAboutDlg::kModuleAddress};
  for (size_t i = 0; i < 2; ++i) {
    const ShellCall& call = ShellFakes::ShellCalls()[i];
    EXPECT_EQ(call.owner, shown);
    EXPECT_EQ(call.verb, L"open");
    EXPECT_EQ(call.file, expected[i]);
    EXPECT_EQ(call.show, SW_SHOWNORMAL);
  }
  EXPECT_NE(CLinkControl::GetHandCursor(), static_cast<HCURSOR>(nullptr));
  // A failed open is not reported.
  ShellFakes::ShellResult() = 2;
  // The shell reports success with values above 32, so 2 makes this open fail.
  Run([&](HWND window, CAboutDlg&) {
    SendDlgItemMessageW(window, IDC_ABOUT_HOMEPAGE, WM_LBUTTONUP, 0, 0);
    Press(window, IDCANCEL);
  });
  // The third call shows that the open was tried, and the empty list of boxes that its failure
  // stayed silent.
  EXPECT_EQ(ShellFakes::ShellCalls().size(), 3u);
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

// Each case moves the box, ends it in its own way and checks the stored position, then opens it
// again to see that it appears there. Cases use different coordinates, so a position left by an
// earlier case cannot pass for the new one.
TEST_F(AboutBoxTest, EveryEndStoresThePositionAndReopeningPlacesItThere) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
    int x, y;
  } cases[] = {
      {"OK and Escape", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 21, 31},
      {"close box", WM_CLOSE, 0, 41, 51},
      {"system menu", WM_SYSCOMMAND, SC_CLOSE, 61, 71},
  };
  // Counts the stores expected so far. A case adds two, one for the ending under test and one for
  // the reopened box, so the checks see 1, 3 and 5.
  int stores = 0;
  for (const Case& c : cases) {
    HWND shown = nullptr;
    Run([&](HWND window, CAboutDlg&) {
      shown = window;
      // Moves the box without resizing it; SWP_NOSIZE makes the two zeros for width and height
      // count for nothing.
      SetWindowPos(window, nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      SendMessageW(window, c.msg, c.wParam, 0);
    });
    EXPECT_FALSE(IsWindow(shown)) << c.name;
    EXPECT_EQ(settings.positionStores[kAboutBoxSlot], ++stores) << c.name;
    EXPECT_EQ(settings.rects[kAboutBoxSlot].x, c.x) << c.name;
    EXPECT_EQ(settings.rects[kAboutBoxSlot].y, c.y) << c.name;
    RECT at = {};
    Run([&](HWND window, CAboutDlg&) {
      at = WindowRect(window);
      Press(window, IDCANCEL);
    });
    // Ending the reopened box through IDCANCEL stores the position as well.
    ++stores;
    EXPECT_EQ(at.left, c.x) << c.name;
    EXPECT_EQ(at.top, c.y) << c.name;
  }
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // A position far outside the work area must be pulled back when the box opens.
  settings.rects[kAboutBoxSlot].x = 100000;
  settings.rects[kAboutBoxSlot].y = 100000;
  RECT at = {};
  Run([&](HWND window, CAboutDlg&) {
    at = WindowRect(window);
    Press(window, IDCANCEL);
  });
  // The corner is held 64 units from the right edge and 32 from the bottom, so a part of the box
  // stays in reach. A work area ending at 1920 by 1040 gives 1856 and 1008.
  EXPECT_EQ(at.left, work.right - 64);
  EXPECT_EQ(at.top, work.bottom - 32);
}

TEST_F(AboutBoxTest, F1OpensTheAboutTopic) {
  Run([&](HWND window, CAboutDlg&) {
    // The record names the box itself with control id 0, so the topic comes from the window and
    // not from one of its controls.
    HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, window, 0, {0, 0}};
    SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    Press(window, IDCANCEL);
  });
  ASSERT_EQ(ShellFakes::ViewerCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].file, TopicAddress(L"about-quorvel-window.html"));
}

}  // namespace
