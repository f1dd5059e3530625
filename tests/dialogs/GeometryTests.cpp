/*
 * Checks how a dialog moves, sizes and reports itself and its controls, and how a temporary cursor
 * is shown and put back. Each test on the Geometry fixture starts with a fresh modeless dialog,
 * changes it through the dialog's functions and reads the outcome from those functions or from the
 * system. Expected clamping limits are computed from the work area of the machine at hand. The
 * workspace conversion and the cursor tests need no dialog and stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/TempCursor.h"
#include "tests/dialogs/TestDialog.h"

using namespace dialogs_test;

namespace {

// The primary monitor's area without the taskbar. A failed query leaves zeros, which the assertion
// at the start of ClampToWorkArea catches.
RECT WorkArea() {
  RECT work = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// A dialog that records what OnSizeChanged was told.
class CSizeDialog : public CTestDialog {
public:
  // -1 cannot be a real size, so it shows that nothing has been reported yet.
  SIZE lastChange = {-1, -1};
  int changes = 0;

protected:
  void OnSizeChanged(const SIZE& size) override {
    lastChange = size;
    ++changes;
  }
};

class Geometry : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes googletest skip the test body, which could do nothing without a
  // window.
  void SetUp() override { ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_RESIZABLE, false)), 0); }
  void TearDown() override {
    dialog.Close();
    // Closing the modeless dialog posts a quit message that would end the loop of a later test.
    while (TakeQuitMessage()) {
    }
  }
  HWND Window() const { return dialog.GetHwnd(); }
  CSizeDialog dialog;
};

TEST_F(Geometry, ClampToWorkArea) {
  RECT work = WorkArea();
  ASSERT_GT(work.right, 64);
  // Each axis is clamped by itself, to between 0 and the work area's edge less 64 across or 32
  // down. With a work area of 1920 by 1040 the limit is (1856, 1008): {5000, 5000} becomes that
  // point, and an x of 1857 goes back to 1856 while its y of 3 stays.
  struct Case {
    POINT in;
    POINT out;
  } cases[] = {
      {{-5, 10}, {0, 10}},
      {{10, -7}, {10, 0}},
      {{5000, 5000}, {work.right - 64, work.bottom - 32}},
      {{work.right - 64, work.bottom - 32}, {work.right - 64, work.bottom - 32}},
      {{work.right - 63, 3}, {work.right - 64, 3}},
      {{-100000, 100000}, {0, work.bottom - 32}},
  };
  for (const Case& c : cases) {
    POINT point = c.in;
    CDialogWindow::ClampToWorkArea(point);
    EXPECT_EQ(point.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_EQ(point.y, c.out.y) << c.in.x << "," << c.in.y;
  }
}

TEST_F(Geometry, SetPositionIsClamped) {
  POINT outside = {100000, 100000};
  dialog.SetPosition(outside);
  RECT work = WorkArea();
  POINT position = dialog.GetPosition(true);
  EXPECT_EQ(position.x, work.right - 64);
  EXPECT_EQ(position.y, work.bottom - 32);
  POINT inside = {40, 50};
  dialog.SetPosition(inside);
  position = dialog.GetPosition(false);
  EXPECT_EQ(position.x, 40);
  EXPECT_EQ(position.y, 50);
}

TEST(GeometryConversion, WorkspaceToScreenAddsTheWorkAreasOffsetInItsMonitor) {
  // The placement's normal rectangle counts from the top left of the work area of the
  // window's monitor: a taskbar at the top or the left shifts it against the screen.
  struct Case {
    const char* name;
    RECT monitor, work;
    POINT workspace, screen;
  } cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {100, 200}, {100, 200}},
      {"taskbar at the top", {0, 0, 1920, 1080}, {0, 40, 1920, 1080}, {100, 160}, {100, 200}},
      {"taskbar at the left", {0, 0, 1920, 1080}, {62, 0, 1920, 1080}, {38, 200}, {100, 200}},
      {"second monitor without taskbar",
       {1920, 0, 3840, 1080},
       {1920, 0, 3840, 1080},
       {2000, 50},
       {2000, 50}},
      {"second monitor, taskbar at its top",
       {1920, 0, 3840, 1080},
       {1920, 30, 3840, 1080},
       {2000, 20},
       {2000, 50}},
      {"monitor left of the primary",
       {-1280, 0, 0, 1024},
       {-1220, 0, 0, 1024},
       {-1300, 10},
       {-1240, 10}},
      {"negative workspace position",
       {0, 0, 1920, 1080},
       {0, 40, 1920, 1080},
       {-20, -10},
       {-20, 30}},
  };
  for (const Case& c : cases) {
    // Adds the distance from monitor to work area on each axis. Taskbar at the top: 160 + (40 - 0)
    // = 200. Monitor left of the primary: -1300 + (-1220 + 1280) = -1240. The second monitor's own
    // origin of 1920 adds nothing. The rectangles are passed in, so layouts the test machine lacks
    // can be checked.
    POINT screen = CDialogWindow::WorkspaceToScreen(c.workspace, c.monitor, c.work);
    EXPECT_EQ(screen.x, c.screen.x) << c.name;
    EXPECT_EQ(screen.y, c.screen.y) << c.name;
  }
}

TEST_F(Geometry, SetNormalPositionPutsBackWhatGetPositionGave) {
  // Whatever coordinates the placement uses here, restoring them puts the window back.
  SetWindowPos(Window(), nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  POINT saved = dialog.GetPosition(true);
  // Moves the window away first; otherwise a SetNormalPosition that did nothing would pass as
  // well.
  dialog.SetPosition(POINT{300, 310});
  dialog.SetNormalPosition(saved);
  RECT now;
  // Checked with GetWindowRect, which gives screen coordinates whatever coordinates the saved
  // position was in.
  GetWindowRect(Window(), &now);
  EXPECT_EQ(now.left, 120);
  EXPECT_EQ(now.top, 90);
  // Clamped like SetPosition, in screen coordinates.
  dialog.SetNormalPosition(POINT{100000, 100000});
  GetWindowRect(Window(), &now);
  RECT work = WorkArea();
  EXPECT_EQ(now.left, work.right - 64);
  EXPECT_EQ(now.top, work.bottom - 32);
}

TEST_F(Geometry, SetSizeRaisesToMinimumAndReportsTheSize) {
  SIZE minimum = {200, 40};
  // Each side is raised by itself: the width goes from 100 up to 200, and the height of 50 stays
  // because it exceeds 40.
  dialog.SetSize(100, 50, &minimum);
  SIZE size = dialog.GetSize(true);
  EXPECT_EQ(size.cx, 200);
  EXPECT_EQ(size.cy, 50);
  EXPECT_EQ(dialog.changes, 1);
  // OnSizeChanged is told the size really set, not the width of 100 that was asked for.
  EXPECT_EQ(dialog.lastChange.cx, 200);
  EXPECT_EQ(dialog.lastChange.cy, 50);
  dialog.SetSize(260, 180);
  size = dialog.GetSize(false);
  EXPECT_EQ(size.cx, 260);
  EXPECT_EQ(size.cy, 180);
  EXPECT_EQ(dialog.changes, 2);
}

TEST_F(Geometry, SetRectClampsPositionAndRaisesSize) {
  SIZE minimum = {150, 120};
  // x goes from -20 to 0 and the width from 100 to 150; y and the height are within their limits
  // and stay.
  dialog.SetRect(-20, 30, 100, 130, &minimum);
  CWindowRect rect = dialog.GetRect(true);
  EXPECT_EQ(rect.x, 0);
  EXPECT_EQ(rect.y, 30);
  EXPECT_EQ(rect.cx, 150);
  EXPECT_EQ(rect.cy, 130);
  EXPECT_EQ(dialog.lastChange.cx, 150);
  EXPECT_EQ(dialog.lastChange.cy, 130);
  WINDOWPLACEMENT placement;
  ASSERT_TRUE(dialog.GetPlacement(placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

TEST_F(Geometry, MaximisedDialogHasRestoredAndCurrentRectangles) {
  dialog.SetRect(120, 90, 300, 200);
  ShowWindow(Window(), SW_SHOWMAXIMIZED);
  ASSERT_TRUE(IsZoomed(Window()));
  // While the window is maximised, true asks for the rectangle it will return to and false for the
  // one on the screen now.
  POINT normal = dialog.GetPosition(true);
  EXPECT_EQ(normal.x, 120);
  EXPECT_EQ(normal.y, 90);
  SIZE normalSize = dialog.GetSize(true);
  EXPECT_EQ(normalSize.cx, 300);
  EXPECT_EQ(normalSize.cy, 200);
  RECT now;
  GetWindowRect(Window(), &now);
  POINT current = dialog.GetPosition(false);
  EXPECT_EQ(current.x, now.left);
  EXPECT_EQ(current.y, now.top);
  CWindowRect rect = dialog.GetRect(false);
  EXPECT_EQ(rect.cx, now.right - now.left);
  EXPECT_EQ(rect.cy, now.bottom - now.top);
  // A width other than 300 shows that the maximised rectangle was read, not the restored one.
  EXPECT_NE(rect.cx, 300);
  ShowWindow(Window(), SW_RESTORE);
}

TEST_F(Geometry, ChildRectanglesByHandleAndById) {
  CWindowRect rect(11, 12, 90, 21);
  EXPECT_TRUE(dialog.SetChildRect(IDC_TEST_WIDE, &rect));
  CWindowRect got = dialog.GetChildRect(IDC_TEST_WIDE);
  EXPECT_EQ(got.x, 11);
  EXPECT_EQ(got.y, 12);
  EXPECT_EQ(got.cx, 90);
  EXPECT_EQ(got.cy, 21);

  HWND edit = GetDlgItem(Window(), IDC_TEST_WIDE);
  POINT position = {20, 25};
  EXPECT_TRUE(dialog.SetChildPosition(edit, &position));
  SIZE size = {70, 18};
  EXPECT_TRUE(dialog.SetChildSize(IDC_TEST_WIDE, &size));
  // Moves relative to the current place: (20, 25) becomes (25, 22). Handle and id are used in turn
  // on the same control, so both ways must reach it.
  EXPECT_TRUE(dialog.MoveChildBy(edit, 5, -3));
  POINT moved = dialog.GetChildPosition(edit);
  EXPECT_EQ(moved.x, 25);
  EXPECT_EQ(moved.y, 22);
  SIZE sized = dialog.GetChildSize(IDC_TEST_WIDE);
  EXPECT_EQ(sized.cx, 70);
  EXPECT_EQ(sized.cy, 18);
  EXPECT_TRUE(dialog.MoveChildBy(IDC_TEST_WIDE, 1, 1));
  EXPECT_EQ(dialog.GetChildPosition(IDC_TEST_WIDE).x, 26);

  EXPECT_FALSE(dialog.SetChildRect(4242, &rect));  // no such control
  // The control exists, so the refusal comes from the null position alone; the cast gives the null
  // pointer its type.
  EXPECT_FALSE(dialog.SetChildPosition(IDC_TEST_WIDE, static_cast<const POINT*>(nullptr)));
}

TEST_F(Geometry, ShowAndFocusChild) {
  HWND label = GetDlgItem(Window(), IDC_TEST_FIXED);
  EXPECT_TRUE(dialog.ShowChild(IDC_TEST_FIXED, false));
  // Reads the style bit because IsWindowVisible also depends on the parent windows being visible.
  EXPECT_FALSE(GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(dialog.ShowChild(label, true));
  EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(dialog.ShowChild(4242, true));

  // Clears the queue so that the WM_NEXTDLGCTL found below can come from FocusChild alone.
  DrainMessages();
  HWND button = GetDlgItem(Window(), IDC_TEST_CORNER);
  EXPECT_TRUE(dialog.FocusChild(IDC_TEST_CORNER));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, Window(), WM_NEXTDLGCTL, WM_NEXTDLGCTL, PM_REMOVE));
  EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(button));
  // TRUE says that wParam is a window handle; with FALSE it would be a direction to move the focus
  // in.
  EXPECT_EQ(msg.lParam, TRUE);
  EXPECT_FALSE(dialog.FocusChild(4242));
}

TEST_F(Geometry, MeasureChildText) {
  HWND label = GetDlgItem(Window(), IDC_TEST_FIXED);
  SIZE shortText = dialog.MeasureChildText(label, L"ab");
  SIZE longText = dialog.MeasureChildText(IDC_TEST_FIXED, L"abababababab");
  EXPECT_GT(shortText.cx, 4);
  EXPECT_GT(shortText.cy, 4);
  EXPECT_GT(longText.cx, shortText.cx);
  EXPECT_EQ(longText.cy, shortText.cy);
  SIZE empty = dialog.MeasureChildText(label, L"");
  // Text without characters has no width of its own, so the 4 is a fixed addition; that is why the
  // short text above must exceed 4.
  EXPECT_EQ(empty.cx, 4);

  // A control without a font cannot be measured.
  HWND bare = CreateWindowExW(0, L"STATIC", L"x", WS_CHILD, 0, 0, 10, 10, Window(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(bare != nullptr);
  // A control created directly is not given a font, unlike the controls that come from a dialog
  // template with one.
  ASSERT_EQ(SendMessageW(bare, WM_GETFONT, 0, 0), 0);
  SIZE none = dialog.MeasureChildText(bare, L"text");
  EXPECT_EQ(none.cx, -1);
  EXPECT_EQ(none.cy, -1);
  DestroyWindow(bare);
}

TEST_F(Geometry, GetChildText) {
  HWND edit = GetDlgItem(Window(), IDC_TEST_WIDE);
  struct Case {
    const wchar_t* text;
    // The starting buffer size in characters, terminator included. A read that fills it to size -
    // 1 may have been cut short, so it is repeated: from 4 by way of 8 and 16 to 32, where 25
    // characters leave room. Doubling alone would never get away from 0.
    int size;
  } cases[] = {
      {L"123456789", 10},                 // exactly size - 1: read again with a doubled buffer
      {L"12345678", 10},                  // fits
      {L"1234567890123456789012345", 4},  // several doublings
      {L"x", 1},                          // a buffer too small for any text
      {L"x", 0},
  };
  for (const Case& c : cases) {
    SetWindowTextW(edit, c.text);
    // Old content shows whether the text is replaced and not appended to or left alone.
    std::wstring text = L"old";
    EXPECT_TRUE(dialog.GetChildText(edit, text, c.size)) << c.size;
    EXPECT_EQ(text, c.text) << c.size;
  }
  SetWindowTextW(edit, L"");
  std::wstring text = L"old";
  EXPECT_TRUE(dialog.GetChildText(IDC_TEST_WIDE, text, 10));
  EXPECT_TRUE(text.empty());
  text = L"old";
  // Both an empty control and a missing one leave the string empty; the return value tells them
  // apart.
  EXPECT_FALSE(dialog.GetChildText(4242, text, 10));  // no control: reading fails
  EXPECT_TRUE(text.empty());
}

TEST(TempCursor, SetAndRestore) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
  SetCursor(arrow);
  {
    CTempCursor cursor(IDC_WAIT, nullptr);
    EXPECT_EQ(GetCursor(), wait);
    cursor.Set(IDC_CROSS);  // restores the arrow first, then shows the cross
    EXPECT_EQ(GetCursor(), cross);
    cursor.Restore();
    EXPECT_EQ(GetCursor(), arrow);
    // A cursor other than the arrow reveals whether the second Restore would wrongly bring the
    // arrow back.
    SetCursor(wait);
    cursor.Restore();  // nothing saved any more
    EXPECT_EQ(GetCursor(), wait);
    SetCursor(arrow);
    cursor.Set(static_cast<WORD>(32514), nullptr);  // IDC_WAIT as a 16-bit id
    EXPECT_EQ(GetCursor(), wait);
  }
  // The destructor has put back the arrow that the last Set had saved.
  EXPECT_EQ(GetCursor(), arrow);
}

TEST(TempCursor, CursorThatCannotBeLoadedChangesNothing) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  SetCursor(arrow);
  {
    CTempCursor cursor(static_cast<WORD>(4711), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetCursor(), arrow);
    // Since loading failed, nothing was saved, and the destructor must leave this later cursor
    // alone.
    SetCursor(wait);
  }
  EXPECT_EQ(GetCursor(), wait);  // nothing was restored
  SetCursor(arrow);
}

}  // namespace
