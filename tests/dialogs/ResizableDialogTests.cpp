/*
 * Checks how a resizable dialog limits a drag and lays out its anchored controls. WM_SIZING
 * carries a proposed window rectangle that the dialog corrects in place, so the tests send one and
 * read it back. Layout is checked by comparing child rectangles before and after a size change.
 * Each test calls Start itself instead of leaving it to the fixture's set-up, because the anchor
 * hook has to be assigned before the dialog is created.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/ResizableDialogWindow.h"
#include "tests/dialogs/TestDialog.h"

using namespace dialogs_test;

namespace {

// A resizable dialog whose derived setup runs where an application's initialise handler
// would (after the framework's OnInitDialog, before the initialise event).
class CAnchoredDialog : public CResizableDialogWindow {
public:
  // Has to be assigned before Start, as it runs once the dialog initialises; left empty, it is
  // skipped.
  std::function<void(CAnchoredDialog&)> setUp;

protected:
  void OnInitDialog() override {
    CResizableDialogWindow::OnInitDialog();
    if (setUp) setUp(*this);
  }
};

class ResizableDialog : public ::testing::Test {
protected:
  // An ASSERT in a helper leaves only the helper, so the test body goes on even when creation
  // fails.
  void Start() {
    ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_RESIZABLE, false)), 0);
    // Moves the window to the corner that Sizing uses for its rectangles. The two zeros are
    // ignored because of SWP_NOSIZE, so the starting size is kept.
    SetWindowPos(dialog.GetHwnd(), nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    initial = dialog.GetInitialSize();
  }
  void TearDown() override {
    dialog.Close();
    while (TakeQuitMessage()) {
    }
  }
  // Sends a proposed rectangle of the given size (top left at 100, 80) and edge.
  RECT Sizing(int width, int height, UINT edge) {
    RECT rect = {100, 80, 100 + width, 80 + height};
    // The message is sent and not posted, so the dialog has finished writing to this local
    // rectangle when the call returns.
    SendMessageW(dialog.GetHwnd(), WM_SIZING, edge, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  CAnchoredDialog dialog;
  SIZE initial = {0, 0};
};

TEST_F(ResizableDialog, DefaultsAreTheStartingSizeAndNoMaximum) {
  Start();
  SIZE now = dialog.GetSize(true);
  EXPECT_EQ(initial.cx, now.cx);
  EXPECT_EQ(initial.cy, now.cy);
  EXPECT_GT(initial.cx, 100);
  EXPECT_EQ(dialog.GetMinSize().cx, initial.cx);
  EXPECT_EQ(dialog.GetMinSize().cy, initial.cy);
  // 32767 in a direction leaves it practically free; the tests below pass it for the side they do
  // not want limited.
  EXPECT_EQ(dialog.GetMaxSize().cx, 32767);
  EXPECT_EQ(dialog.GetMaxSize().cy, 32767);
}

TEST_F(ResizableDialog, DraggingInwardStopsAtTheMinimum) {
  Start();
  // The bottom right corner dragged in stops at the template size.
  RECT corner = Sizing(initial.cx - 30, initial.cy - 20, WMSZ_BOTTOMRIGHT);
  // The edge code decides which sides may be corrected. The proposal is 30 too narrow and 20 too
  // low, and with the bottom right corner dragged, right and bottom take the whole correction
  // while left and top stay.
  EXPECT_EQ(corner.left, 100);
  EXPECT_EQ(corner.top, 80);
  EXPECT_EQ(corner.right, 100 + initial.cx);
  EXPECT_EQ(corner.bottom, 80 + initial.cy);
  // The left edge dragged in is moved back out; the right edge stays.
  RECT left = {130, 80, 100 + initial.cx, 80 + initial.cy};
  SendMessageW(dialog.GetHwnd(), WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&left));
  // The proposal starts at 130 and is 30 narrower than the minimum, so the left edge goes back by
  // 30 to 100. Moving the right edge instead would shift the window under the mouse.
  EXPECT_EQ(left.left, 100);
  EXPECT_EQ(left.right, 100 + initial.cx);
  // The top edge too.
  RECT top = {100, 100, 100 + initial.cx, 80 + initial.cy};
  SendMessageW(dialog.GetHwnd(), WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&top));
  // The height is 20 short, so top returns from 100 to 80. The width already equals the minimum
  // and is left alone.
  EXPECT_EQ(top.top, 80);
  EXPECT_EQ(top.bottom, 80 + initial.cy);
  // Larger is free by default.
  RECT larger = Sizing(initial.cx + 500, initial.cy + 400, WMSZ_BOTTOMRIGHT);
  EXPECT_EQ(larger.right, 100 + initial.cx + 500);
  EXPECT_EQ(larger.bottom, 80 + initial.cy + 400);
}

TEST_F(ResizableDialog, MaximumLimitsOnlyTheGivenDirection) {
  Start();
  SIZE minimum = {100, 100};
  SIZE maximum = {400, 32767};
  dialog.SetMinMaxSize(&minimum, &maximum);
  RECT wide = Sizing(500, 2000, WMSZ_BOTTOMRIGHT);
  // The width is cut from 500 to 400 while the height of 2000 passes, so each direction is limited
  // by itself.
  EXPECT_EQ(wide.right - wide.left, 400);
  EXPECT_EQ(wide.bottom - wide.top, 2000);
  // The proposal runs from 100 to 550, which is 50 over the maximum of 400.
  RECT fromLeft = Sizing(450, 200, WMSZ_LEFT);
  EXPECT_EQ(fromLeft.left, 150);  // the dragged left edge moved back in by the excess
  EXPECT_EQ(fromLeft.right, 550);
}

TEST_F(ResizableDialog, HeightBetweenMinimumAndMaximum) {
  Start();
  SIZE minimum = {100, 200};
  SIZE maximum = {32767, 300};
  dialog.SetMinMaxSize(&minimum, &maximum);
  RECT tall = Sizing(250, 350, WMSZ_BOTTOM);
  EXPECT_EQ(tall.bottom, 80 + 300);  // moved back by 50
  EXPECT_EQ(tall.top, 80);
  // 150 is 50 under the minimum of 200. With the top edge dragged, top goes from 80 to 30 and the
  // bottom stays at 230.
  RECT low = Sizing(250, 150, WMSZ_TOP);
  EXPECT_EQ(low.top, 80 - 50);  // the dragged top edge moved out
  EXPECT_EQ(low.bottom, 80 + 150);
  RECT within = Sizing(250, 260, WMSZ_BOTTOMRIGHT);
  EXPECT_EQ(within.bottom, 80 + 260);
  // (-1, -1) stands for the starting size.
  SIZE start = {-1, -1};
  // The getter then gives the actual starting size, not the -1 that was passed in.
  dialog.SetMaxSize(&start);
  EXPECT_EQ(dialog.GetMaxSize().cx, initial.cx);
  EXPECT_EQ(dialog.GetMaxSize().cy, initial.cy);
}

TEST_F(ResizableDialog, AnchoredControlsFollowTheSize) {
  dialog.setUp = [](CAnchoredDialog& self) {
    // The factors are shares of the dialog's growth. The first goes to the control's width; the
    // second and fourth together move it right and down.
    self.AddAnchor(self.GetHwnd(), IDC_TEST_WIDE, 1, 0, 0, 0);    // widens
    self.AddAnchor(self.GetHwnd(), IDC_TEST_CORNER, 0, 1, 0, 1);  // follows the corner
  };
  Start();
  CWindowRect wide = dialog.GetChildRect(IDC_TEST_WIDE);
  CWindowRect corner = dialog.GetChildRect(IDC_TEST_CORNER);
  CWindowRect fixed = dialog.GetChildRect(IDC_TEST_FIXED);

  // Growing by 40 and 30 makes the wide control 40 wider and moves the corner control by (40, 30).
  // The third control has no anchor and stays where it is.
  dialog.SetSize(initial.cx + 40, initial.cy + 30);
  CWindowRect wide2 = dialog.GetChildRect(IDC_TEST_WIDE);
  EXPECT_EQ(wide2.cx, wide.cx + 40);
  EXPECT_EQ(wide2.cy, wide.cy);
  EXPECT_EQ(wide2.x, wide.x);
  EXPECT_EQ(wide2.y, wide.y);
  CWindowRect corner2 = dialog.GetChildRect(IDC_TEST_CORNER);
  EXPECT_EQ(corner2.x, corner.x + 40);
  EXPECT_EQ(corner2.y, corner.y + 30);
  EXPECT_EQ(corner2.cx, corner.cx);
  EXPECT_EQ(corner2.cy, corner.cy);
  CWindowRect fixed2 = dialog.GetChildRect(IDC_TEST_FIXED);
  EXPECT_EQ(fixed2.x, fixed.x);
  EXPECT_EQ(fixed2.cx, fixed.cx);

  // A drag lays them out for the proposed size at once.
  Sizing(initial.cx + 10, initial.cy + 5, WMSZ_BOTTOMRIGHT);
  // The expected width is the original plus 10, not the current one plus 10: layout is worked out
  // from the starting size, so the earlier growth of 40 does not add up with later ones.
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_WIDE).cx, wide.cx + 10);
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_CORNER).y, corner.y + 5);
}

TEST_F(ResizableDialog, MinimisingLeavesControlsAndRestoringLaysThemOut) {
  dialog.setUp = [](CAnchoredDialog& self) {
    self.AddAnchor(self.GetHwnd(), IDC_TEST_WIDE, 1, 0, 1, 0);
    self.AddAnchor(self.GetHwnd(), GetDlgItem(self.GetHwnd(), IDC_TEST_CORNER), 0, 1, 0, 1);
  };
  Start();
  // The dialog first leaves its starting size, so that a restore falling back to the template's
  // layout would be noticed.
  dialog.SetSize(initial.cx + 60, initial.cy + 20);
  ShowWindow(dialog.GetHwnd(), SW_SHOWNORMAL);
  CWindowRect wide = dialog.GetChildRect(IDC_TEST_WIDE);
  CWindowRect corner = dialog.GetChildRect(IDC_TEST_CORNER);

  ShowWindow(dialog.GetHwnd(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(dialog.GetHwnd()));
  // A minimised window has a tiny size. Laying the controls out for it would shrink or misplace
  // them, so they must keep their rectangles.
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_WIDE).cx, wide.cx);
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_CORNER).x, corner.x);

  ShowWindow(dialog.GetHwnd(), SW_RESTORE);
  ASSERT_FALSE(IsIconic(dialog.GetHwnd()));
  CWindowRect wide2 = dialog.GetChildRect(IDC_TEST_WIDE);
  EXPECT_EQ(wide2.cx, wide.cx);
  EXPECT_EQ(wide2.cy, wide.cy);
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_CORNER).x, corner.x);

  // Maximised: laid out for the maximised window's size.
  ShowWindow(dialog.GetHwnd(), SW_SHOWMAXIMIZED);
  SIZE now = dialog.GetSize(false);
  SIZE normal = dialog.GetSize(true);
  // GetSize(true) still gives the restored size while maximised. With 500 restored and 1900 now,
  // the fully anchored control has to be 1400 wider than before.
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_WIDE).cx, wide.cx + (now.cx - normal.cx));
  ShowWindow(dialog.GetHwnd(), SW_RESTORE);
  EXPECT_EQ(dialog.GetChildRect(IDC_TEST_WIDE).cx, wide.cx);
}

}  // namespace
