/*
 * Exercises a clickable link built on a plain static control, inside a real dialog. Attaching
 * subclasses two windows: the control, for font, cursor, clicks and focus drawing, and its parent,
 * because Windows asks the parent for a static control's colours. The tests therefore send
 * messages to either window and read the outcome from the answer, from rendered pixels or from a
 * counting callback. After a detach both windows have to be back in their former state. Each link
 * is local to its test body, so it is gone before the fixture closes the dialog.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/LinkControl.h"
#include "tests/dialogs/TestDialog.h"

using namespace dialogs_test;

namespace {

// Records who called, besides how often. The pointer is not owned and serves only for comparing
// addresses.
class CCountingCallback : public ILinkControlCallback {
public:
  bool OnLinkClicked(CLinkControl* link) override {
    ++clicks;
    last = link;
    return false;
  }
  int clicks = 0;
  CLinkControl* last = nullptr;
};

bool IsUnderlined(HWND control) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW description;
  // A control without a font of its own answers WM_GETFONT with null, which counts as not
  // underlined. GetObjectW returns the number of bytes it wrote, so a handle that is no font fails
  // the size comparison.
  if (!font || GetObjectW(font, sizeof(description), &description) != sizeof(description))
    return false;
  return description.lfUnderline != 0;
}

// The text colour the parent's WM_CTLCOLORSTATIC answer leaves in a DC, and the answer.
COLORREF ColourFor(HWND parent, HWND control, LRESULT* answer = nullptr) {
  HDC dc = CreateCompatibleDC(nullptr);
  // An unusual starting colour: if nobody sets a text colour while answering, the caller gets
  // exactly this value back instead of a plausible black.
  SetTextColor(dc, RGB(1, 2, 3));
  LRESULT result = SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(control));
  if (answer) *answer = result;
  COLORREF colour = GetTextColor(dc);
  DeleteDC(dc);
  return colour;
}

// The control's client area as it draws itself into a memory DC: one COLORREF a pixel.
std::vector<COLORREF> Render(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made for the screen DC, because a new memory DC holds a one-pixel monochrome
  // bitmap and would give a monochrome result.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The background is asked for as well, so that the pixels do not depend on what the new bitmap
  // happened to contain.
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  std::vector<COLORREF> pixels;
  // Row by row, so pixel (x, y) is at index y * width + x: in a 3 by 2 client area, (1, 1) is
  // entry 4 of 0 to 5.
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// How many pixels differ between two renderings of one control.
size_t ChangedPixels(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  // Renderings of different sizes count as changed throughout, so a size mismatch cannot pass for
  // equality. Two empty renderings do compare equal, which is why the focus test first asserts
  // that its reference has pixels.
  if (a.size() != b.size()) return a.size() + b.size();
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
  return changed;
}

// Whether the window waits to be painted again; its pending update is taken away.
bool TakeUpdate(HWND window) {
  // Without a rectangle to fill, GetUpdateRect only tells whether an update region exists.
  // Validating afterwards makes the next call report only invalidations that came after this one.
  bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
  ValidateRect(window, nullptr);
  return pending;
}

// Answers the window's focus-mark state as hidden while asked to.
class CHiddenFocusMarks : public CSubclassedWindow {
public:
  void OnMessage(CMessage& message) override {
    // Other messages stay unhandled, so the link on the same control still gets to act on them.
    if (message.msg != WM_QUERYUISTATE) return;
    message.handled = true;
    message.result = hidden ? UISF_HIDEFOCUS : 0;
  }
  bool hidden = false;
};

class LinkControl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
    label = GetDlgItem(dialog.GetHwnd(), IDC_TEST_LABEL);
    second = GetDlgItem(dialog.GetHwnd(), IDC_TEST_LINK2);
  }
  void TearDown() override {
    dialog.Close();
    // The tests share one thread and its queue. A WM_QUIT left behind would turn up in the next
    // test's message handling.
    while (TakeQuitMessage()) {
    }
  }
  bool AttachLabel(CLinkControl& link, COLORREF colour = CLinkControl::kDefaultColour) {
    return link.Attach(GetModuleHandleW(nullptr), IDC_TEST_HAND, dialog.GetHwnd(), label, &callback,
                       colour);
  }
  CTestDialog dialog;
  HWND label = nullptr;
  HWND second = nullptr;
  CCountingCallback callback;
};

TEST_F(LinkControl, AttachUnderlinesAndLoadsTheHandCursor) {
  // Taken before attaching, since detaching has to bring back this very handle and not merely a
  // similar font.
  HFONT original = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  ASSERT_TRUE(original != nullptr);
  ASSERT_FALSE(IsUnderlined(label));
  CLinkControl link;
  ASSERT_TRUE(AttachLabel(link));
  EXPECT_TRUE(IsUnderlined(label));
  EXPECT_EQ(link.GetParentWindow(), dialog.GetHwnd());
  EXPECT_EQ(link.GetControl(), label);
  ASSERT_TRUE(CLinkControl::GetHandCursor() != nullptr);  // cursor 402 of the program

  // The arrow is set first so that the hand cursor seen below can only come from the WM_SETCURSOR
  // answer.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), HTCLIENT), 0);
  EXPECT_EQ(GetCursor(), CLinkControl::GetHandCursor());
  // A static control without the notify style answers HTTRANSPARENT, which hands the mouse to the
  // dialog underneath. The link needs HTCLIENT to receive clicks at all.
  EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, 0), HTCLIENT);

  link.Detach();
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), original);
  EXPECT_FALSE(CSubclassController::IsSubclassed(label));
  EXPECT_FALSE(CSubclassController::IsSubclassed(dialog.GetHwnd()));
  EXPECT_EQ(link.GetControl(), static_cast<HWND>(nullptr));
}

TEST_F(LinkControl, ClicksByMouseAndSpaceRelease) {
  CLinkControl link;
  ASSERT_TRUE(AttachLabel(link));
  // The button release alone makes the click; no press was sent before it.
  SendMessageW(label, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(callback.clicks, 1);
  EXPECT_EQ(callback.last, &link);
  SendMessageW(label, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(callback.clicks, 1);  // a press is not a click
  SendMessageW(label, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(callback.clicks, 2);
  SendMessageW(label, WM_KEYUP, 'A', 0);
  EXPECT_EQ(callback.clicks, 2);
  // The callback can be taken away while the link stays attached, so the click path has to cope
  // with a null one.
  link.SetCallback(nullptr);
  SendMessageW(label, WM_LBUTTONUP, 0, 0);  // no callback: nothing happens
  EXPECT_EQ(callback.clicks, 2);
}

TEST_F(LinkControl, AFocusedLinkDrawsAFocusRectangleAndLosesItWithTheFocus) {
  CLinkControl link;
  ASSERT_TRUE(AttachLabel(link));
  // A hidden window collects no update region, so the repaint checks below need the dialog on
  // screen.
  ShowWindow(dialog.GetHwnd(), SW_SHOW);
  HWND edit = GetDlgItem(dialog.GetHwnd(), IDC_TEST_EDIT);
  // The focus is parked on another control first, which makes the reference rendering one of the
  // link without focus.
  SetFocus(edit);
  const std::vector<COLORREF> plain = Render(label);
  ASSERT_FALSE(plain.empty());
  // Clears what showing the dialog left pending; otherwise the next check could succeed without
  // the focus change causing a repaint.
  TakeUpdate(label);

  SetFocus(label);
  ASSERT_EQ(GetFocus(), label);
  EXPECT_TRUE(TakeUpdate(label)) << "gaining the focus repaints the link";
  const std::vector<COLORREF> focused = Render(label);
  EXPECT_GT(ChangedPixels(plain, focused), 0u) << "no focus rectangle";

  SetFocus(edit);
  EXPECT_TRUE(TakeUpdate(label)) << "losing the focus repaints the link";
  EXPECT_EQ(ChangedPixels(Render(label), plain), 0u);

  // Hidden focus marks (the window was used by mouse only) hide the link's too; a change
  // of them repaints it. The control answers its state as Windows keeps it.
  CHiddenFocusMarks marks;
  // A second handler on the control the link already subclasses. It answers the state query in
  // place of Windows, so the test decides whether focus marks are hidden.
  ASSERT_TRUE(marks.Subclass(label));
  SetFocus(label);
  TakeUpdate(label);
  // The answer changes before the message goes out, because the link may ask for the state as soon
  // as it is told of a change.
  marks.hidden = true;
  SendMessageW(label, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  EXPECT_TRUE(TakeUpdate(label));
  EXPECT_EQ(ChangedPixels(Render(label), plain), 0u);
  marks.hidden = false;
  SendMessageW(label, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_TRUE(TakeUpdate(label));
  EXPECT_EQ(ChangedPixels(Render(label), focused), 0u);
  marks.UnsubclassAll();

  // Detached, the static control draws as before, focused or not.
  link.Detach();
  // The label still has the focus here. Comparing it with a rendering after the focus has left
  // shows that a bare static control draws no focus mark.
  const std::vector<COLORREF> detachedFocused = Render(label);
  SetFocus(edit);
  EXPECT_EQ(ChangedPixels(Render(label), detachedFocused), 0u);
}

TEST_F(LinkControl, ColoursOnlyItsOwnControl) {
  HWND empty = GetDlgItem(dialog.GetHwnd(), IDC_TEST_EMPTY);
  const COLORREF own = ColourFor(dialog.GetHwnd(), empty);  // what the dialog itself sets
  // The dialog's own colour has to differ from both link colours, or the comparisons below could
  // not tell who answered.
  ASSERT_NE(own, CLinkControl::kDefaultColour);
  ASSERT_NE(own, RGB(0, 128, 0));
  CLinkControl link, other;
  ASSERT_TRUE(AttachLabel(link));
  ASSERT_TRUE(other.Attach(GetModuleHandleW(nullptr), IDC_TEST_HAND, dialog.GetHwnd(), second,
                           &callback, RGB(0, 128, 0)));
  LRESULT answer = 0;
  EXPECT_EQ(ColourFor(dialog.GetHwnd(), label, &answer), CLinkControl::kDefaultColour);
  EXPECT_EQ(answer, reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
  EXPECT_EQ(ColourFor(dialog.GetHwnd(), second), RGB(0, 128, 0));
  // Another static control is left to the dialog's own procedure.
  EXPECT_EQ(ColourFor(dialog.GetHwnd(), empty), own);
  // Both links registered on the same parent. Removing one must take away only its own colour and
  // leave the parent subclassed for the other.
  other.Detach();
  EXPECT_EQ(ColourFor(dialog.GetHwnd(), second), own);
  EXPECT_EQ(ColourFor(dialog.GetHwnd(), label), CLinkControl::kDefaultColour);
  EXPECT_TRUE(CSubclassController::IsSubclassed(dialog.GetHwnd()));  // still the first link's
}

TEST_F(LinkControl, AttachAgainAndDestroy) {
  HFONT original = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  {
    // The inner scope ends without a call to Detach, so the destructor has to restore the font and
    // release both windows.
    CLinkControl link;
    ASSERT_TRUE(AttachLabel(link));
    // If the first attachment were not undone, the link would take its own underlined font for the
    // original, and the handle comparison after the scope would fail.
    ASSERT_TRUE(AttachLabel(link, RGB(200, 0, 0)));  // detaches first
    EXPECT_EQ(link.GetColour(), RGB(200, 0, 0));
    EXPECT_EQ(ColourFor(dialog.GetHwnd(), label), RGB(200, 0, 0));
    EXPECT_TRUE(IsUnderlined(label));
  }
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), original);
  EXPECT_FALSE(CSubclassController::IsSubclassed(label));
  EXPECT_FALSE(CSubclassController::IsSubclassed(dialog.GetHwnd()));
}

TEST_F(LinkControl, FailedSubclassLeavesNothingAttached) {
  // A handle value meant to name no window, so that subclassing it fails.
  HWND bogus = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF8));
  CLinkControl link;
  // Here the control is the one that fails, and the parent must not be left subclassed on its
  // account.
  EXPECT_FALSE(
      link.Attach(GetModuleHandleW(nullptr), IDC_TEST_HAND, dialog.GetHwnd(), bogus, &callback));
  EXPECT_FALSE(CSubclassController::IsSubclassed(dialog.GetHwnd()));
  // The parent fails: the control's subclass is taken back.
  EXPECT_FALSE(link.Attach(GetModuleHandleW(nullptr), IDC_TEST_HAND, bogus, label, &callback));
  EXPECT_FALSE(CSubclassController::IsSubclassed(label));
  EXPECT_FALSE(IsUnderlined(label));
}

TEST_F(LinkControl, ShellExecuteLinkOpensItsTarget) {
  CLinkControl link;
  ASSERT_TRUE(AttachLabel(link));
  // Called directly rather than through a click, so that the return value can be checked: false
  // when the target could not be opened.
  CShellExecuteLink missing(L"Z:\\quorvel-no-such-folder\\no-such-file.qvx");
  EXPECT_FALSE(missing.OnLinkClicked(&link));
  EXPECT_EQ(missing.GetTarget(), L"Z:\\quorvel-no-such-folder\\no-such-file.qvx");
  CShellExecuteLink web;
  web.SetTarget(L"https://quorvel.example.invalid/x?action=home&source=test");
  EXPECT_TRUE(web.OnLinkClicked(&link));  // the test prefix hands web addresses to a logger
  // A null target is accepted and leaves an empty string.
  web.SetTarget(nullptr);
  EXPECT_TRUE(web.GetTarget().empty());
}

}  // namespace
