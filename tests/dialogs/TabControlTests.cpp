/*
 * Drives a tab control whose pages are dialogs made from templates. Create builds the pages, adds
 * a tab for each, enlarges the tab window when a page does not fit and selects the first page.
 * Later changes reach the owning dialog as WM_NOTIFY, where the tab control listens by subclassing
 * it, and go on to connected slots as a selection event. Commands from controls on a page arrive
 * at the same dialog. The fixture connects its recording slot before Create, because the first
 * selection already fires an event.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "dialogs/TabControl.h"
#include "dialogs/ThemeBinding.h"
#include "tests/dialogs/TestDialog.h"

using namespace dialogs_test;

namespace {

// Copies the fields of each event, so a test can check the sequence after the calls have returned.
class CPageChangeSlot : public CSlot<CNewTabSelectedEvent> {
public:
  struct Change {
    CTabControl* sender;
    int oldIndex;
    int newIndex;
  };
  bool OnEvent(CNewTabSelectedEvent& event) override {
    changes.push_back({event.sender, event.oldIndex, event.newIndex});
    return true;
  }
  std::vector<Change> changes;
};

class CNotificationSlot : public CSlot<CDialogCCNotificationEvent> {
public:
  bool OnEvent(CDialogCCNotificationEvent& event) override {
    // A missing header is recorded as 0, so the notification still counts.
    codes.push_back(event.header ? event.header->code : 0);
    return false;
  }
  std::vector<UINT> codes;
};

std::wstring TabLabel(HWND tab, int index) {
  // The buffer starts zeroed, so a tab that does not exist gives an empty string.
  wchar_t text[256] = {};
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

RECT ScreenRect(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect;
}

// Reads the window's own style bit. IsWindowVisible would also want the parents to be visible, and
// these tests never show the dialog.
bool IsShown(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class TabControl : public ::testing::Test {
protected:
  void SetUp() override {
    // The tab class has to be registered before the dialog is created, because a dialog whose
    // template names an unknown window class fails to be created.
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_TAB_CLASSES};
    InitCommonControlsEx(&init);
    ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_TABHOST, false)), 0);
    tabWindow = GetDlgItem(dialog.GetHwnd(), IDC_TEST_TAB);
    ASSERT_TRUE(tabWindow != nullptr);
    // The size before Create, against which growth is measured.
    before = ScreenRect(tabWindow);
    CConnector::Connect<CNewTabSelectedEvent>(pageChanges, tab);
  }
  void TearDown() override {
    dialog.Close();
    while (TakeQuitMessage()) {
    }
  }
  // The ids are only lent to Create: the vector is gone when this helper returns.
  bool CreatePages(std::vector<int> ids) {
    return tab.Create(dialog.GetHwnd(), tabWindow, &module, static_cast<int>(ids.size()),
                      ids.data());
  }
  // The display area of the tab control now, in screen coordinates.
  RECT DisplayArea() {
    RECT area = ScreenRect(tabWindow);
    // With FALSE the message turns a window rectangle into the display area inside it. It only
    // moves the edges, so screen coordinates go in and come out.
    SendMessageW(tabWindow, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
  }
  void ExpectPageFits(HWND page) {
    RECT area = DisplayArea();
    RECT rect = ScreenRect(page);
    // A page sits exactly in the top left corner of the display area but may be smaller than it.
    EXPECT_EQ(rect.left, area.left);
    EXPECT_EQ(rect.top, area.top);
    EXPECT_LE(rect.right, area.right);
    EXPECT_LE(rect.bottom, area.bottom);
  }

  // Declared before the tab control and so destroyed after it, as the tab control is given its
  // address.
  CResourceModule module;  // the program, no fallback
  CTestDialog dialog;
  CTabControl tab;
  CPageChangeSlot pageChanges;
  HWND tabWindow = nullptr;
  RECT before = {0, 0, 0, 0};
};

TEST_F(TabControl, SmallPageKeepsTheTabSize) {
  EXPECT_TRUE(CreatePages({IDD_TEST_PAGE_SMALL}));
  EXPECT_EQ(tab.GetPageCount(), 1);
  SIZE increase = tab.GetSizeIncrease();
  EXPECT_EQ(increase.cx, 0);
  EXPECT_EQ(increase.cy, 0);
  RECT after = ScreenRect(tabWindow);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(TabLabel(tabWindow, 0), L"Language");  // the template's caption

  HWND page = tab.GetPage(0);
  ASSERT_TRUE(page != nullptr);
  ExpectPageFits(page);
  EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(IsShown(page));
  EXPECT_TRUE(IsWindowEnabled(page));
  EXPECT_EQ(tab.GetCurSel(), 0);
  ASSERT_EQ(pageChanges.changes.size(), 1u);  // the first selection
  EXPECT_EQ(pageChanges.changes[0].sender, &tab);
  // -1 stands for no earlier selection.
  EXPECT_EQ(pageChanges.changes[0].oldIndex, -1);
  EXPECT_EQ(pageChanges.changes[0].newIndex, 0);

  HWND combo = tab.GetControl(IDC_TEST_COMBO);
  ASSERT_TRUE(combo != nullptr);
  EXPECT_EQ(GetParent(combo), page);
  // An id found on none of the pages gives null.
  EXPECT_EQ(tab.GetControl(4242), static_cast<HWND>(nullptr));
}

TEST_F(TabControl, LargerPagesGrowTheTabByWhatIsMissing) {
  EXPECT_TRUE(CreatePages({IDD_TEST_PAGE_SMALL, IDD_TEST_PAGE_LARGE, IDD_TEST_PAGE_EXTENDED}));
  ASSERT_EQ(tab.GetPageCount(), 3);
  SIZE increase = tab.GetSizeIncrease();
  RECT after = ScreenRect(tabWindow);
  EXPECT_GT(increase.cx, 0);
  EXPECT_GT(increase.cy, 0);
  // If the display area were 200 by 100 and the largest page 260 by 150, the increase would be 60
  // by 50, and the outer size grows by just that. The top left corner stays in place.
  EXPECT_EQ(after.right - after.left, before.right - before.left + increase.cx);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + increase.cy);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);

  // The display area is exactly as large as the largest page in each direction: the wide
  // standard page and the tall extended one.
  RECT area = DisplayArea();
  RECT large = ScreenRect(tab.GetPage(1));
  RECT extended = ScreenRect(tab.GetPage(2));
  EXPECT_EQ(area.right - area.left, large.right - large.left);
  EXPECT_EQ(area.bottom - area.top, extended.bottom - extended.top);
  for (int i = 0; i < 3; ++i) ExpectPageFits(tab.GetPage(i));
  EXPECT_EQ(TabLabel(tabWindow, 1), L"Second");
  EXPECT_EQ(TabLabel(tabWindow, 2), L"Extended");

  // Only the selected page shows; a control id on two pages belongs to the first.
  EXPECT_TRUE(IsShown(tab.GetPage(0)));
  EXPECT_FALSE(IsShown(tab.GetPage(1)));
  // Hidden pages are disabled too, not merely invisible.
  EXPECT_FALSE(IsWindowEnabled(tab.GetPage(1)));
  EXPECT_EQ(GetParent(tab.GetControl(IDC_TEST_COMBO)), tab.GetPage(0));
  EXPECT_EQ(GetParent(tab.GetControl(IDC_TEST_CHECK)), tab.GetPage(1));
}

TEST_F(TabControl, SelectionChangeFollowsTheTabAndReachesTheDialog) {
  CNotificationSlot notifications;
  CConnector::Connect<CDialogCCNotificationEvent>(notifications, dialog);
  ASSERT_TRUE(CreatePages({IDD_TEST_PAGE_SMALL, IDD_TEST_PAGE_LARGE}));
  pageChanges.changes.clear();

  // TCM_SETCURSEL sends no notification by itself, so the test sends the one a user's click would
  // cause.
  SendMessageW(tabWindow, TCM_SETCURSEL, 1, 0);
  NMHDR header = {tabWindow, static_cast<UINT_PTR>(IDC_TEST_TAB), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(dialog.GetHwnd(), WM_NOTIFY, IDC_TEST_TAB, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(tab.GetCurSel(), 1);
  EXPECT_TRUE(IsShown(tab.GetPage(1)));
  EXPECT_TRUE(IsWindowEnabled(tab.GetPage(1)));
  EXPECT_FALSE(IsShown(tab.GetPage(0)));
  EXPECT_FALSE(IsWindowEnabled(tab.GetPage(0)));
  ASSERT_EQ(pageChanges.changes.size(), 1u);
  EXPECT_EQ(pageChanges.changes[0].oldIndex, 0);
  EXPECT_EQ(pageChanges.changes[0].newIndex, 1);
  // The notification stays unhandled, so the dialog's own signal sees it too.
  ASSERT_EQ(notifications.codes.size(), 1u);
  EXPECT_EQ(notifications.codes[0], static_cast<UINT>(TCN_SELCHANGE));

  // The same notification from another window is not the tab control's.
  NMHDR foreign = {dialog.GetHwnd(), 0, static_cast<UINT>(TCN_SELCHANGE)};
  // The native control now says 0 while the tab control object still says 1. A notification from a
  // foreign window must not make it catch up.
  SendMessageW(tabWindow, TCM_SETCURSEL, 0, 0);
  SendMessageW(dialog.GetHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&foreign));
  EXPECT_EQ(tab.GetCurSel(), 1);

  // Selecting the current page again fires nothing.
  pageChanges.changes.clear();
  tab.SetCurSel(0);
  tab.SetCurSel(0);
  tab.SelectPage(0, true);
  tab.SelectPage(5, true);
  tab.SelectPage(-1, true);
  // Only the first of the five calls changes anything, from 1 to 0. The repeats and the
  // out-of-range indexes 5 and -1 are ignored without an event.
  ASSERT_EQ(pageChanges.changes.size(), 1u);
  EXPECT_EQ(pageChanges.changes[0].oldIndex, 1);
  EXPECT_EQ(pageChanges.changes[0].newIndex, 0);
  EXPECT_EQ(SendMessageW(tabWindow, TCM_GETCURSEL, 0, 0), 0);
}

TEST_F(TabControl, PageCommandsArriveAtTheOwningDialog) {
  ASSERT_TRUE(CreatePages({IDD_TEST_PAGE_SMALL}));
  HWND button = tab.GetControl(IDC_TEST_PRESS);
  ASSERT_TRUE(button != nullptr);
  HWND seenControl = nullptr;
  dialog.onCommand = [&](CDialogCommandEvent& event) {
    if (event.id == IDC_TEST_PRESS) seenControl = event.GetControl();
    return true;
  };
  // The button reports its click to its parent, which is the page, so the page has to pass the
  // command on to the dialog.
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(seenControl, button);

  // A selection change of the combo box reaches the dialog with the box's id and handle.
  HWND combo = tab.GetControl(IDC_TEST_COMBO);
  WORD code = 0;
  dialog.onCommand = [&](CDialogCommandEvent& event) {
    if (event.id == IDC_TEST_COMBO && event.GetControl() == combo) code = event.code;
    return true;
  };
  // Sent to the page as the combo box would do it: the id in the low word, the notification code
  // in the high word.
  SendMessageW(tab.GetPage(0), WM_COMMAND, MAKEWPARAM(IDC_TEST_COMBO, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(code, CBN_SELCHANGE);
}

TEST_F(TabControl, MissingTemplateIsLeftOut) {
  // Create reports the failure but still builds the other page. Indexes count the pages that
  // exist, so the second id ends up at index 0.
  EXPECT_FALSE(CreatePages({4998, IDD_TEST_PAGE_LARGE}));
  EXPECT_EQ(tab.GetPageCount(), 1);
  EXPECT_EQ(TabLabel(tabWindow, 0), L"Second");
  EXPECT_EQ(SendMessageW(tabWindow, TCM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(tab.GetCurSel(), 0);
  ExpectPageFits(tab.GetPage(0));
}

TEST_F(TabControl, NoPagesAtAll) {
  EXPECT_FALSE(CreatePages({4998}));
  EXPECT_EQ(tab.GetPageCount(), 0);
  // With no page there is nothing to select, so the index stays -1 and no event is fired.
  EXPECT_EQ(tab.GetCurSel(), -1);
  EXPECT_TRUE(pageChanges.changes.empty());
  EXPECT_EQ(tab.GetSizeIncrease().cx, 0);
}

TEST_F(TabControl, TemplatesFromTheFallbackModule) {
  // The page template is not in the first module, so the lookup has to go on to the second, the
  // program itself.
  CResourceModule withFallback(GetModuleHandleW(L"kernel32.dll"), GetModuleHandleW(nullptr));
  int ids[] = {IDD_TEST_PAGE_SMALL};
  EXPECT_TRUE(tab.Create(dialog.GetHwnd(), tabWindow, &withFallback, 1, ids));
  EXPECT_EQ(tab.GetPageCount(), 1);
}

TEST_F(TabControl, DestructorDestroysPagesAndReleasesTheDialog) {
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog.GetHwnd(), GWLP_WNDPROC));
  HWND page = nullptr;
  {
    CTabControl local;
    int ids[] = {IDD_TEST_PAGE_SMALL};
    ASSERT_TRUE(local.Create(dialog.GetHwnd(), tabWindow, &module, 1, ids));
    page = local.GetPage(0);
    EXPECT_TRUE(IsWindow(page));
    EXPECT_TRUE(CSubclassController::IsSubclassed(dialog.GetHwnd()));
  }
  EXPECT_FALSE(IsWindow(page));
  EXPECT_FALSE(CSubclassController::IsSubclassed(dialog.GetHwnd()));
  // The dialog has its own procedure back, so nothing of the destroyed object is called any more.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog.GetHwnd(), GWLP_WNDPROC)), original);
}

TEST(ThemeBinding, AnswersTheSameEveryTime) {
  bool themed = UxThemeIsAppThemed();
  EXPECT_EQ(UxThemeIsAppThemed(), themed);
  // The texture call is only checked with theming active; otherwise the test ends after comparing
  // the two answers.
  if (themed) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(SUCCEEDED(UxThemeEnableDialogTexture(window, 6)));
    DestroyWindow(window);
  }
}

}  // namespace
