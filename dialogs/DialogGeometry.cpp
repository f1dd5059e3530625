// Placing and measuring a dialog and its controls (members of CDialogWindow).
#include <climits>

#include "dialogs/DialogWindow.h"

namespace {

// SWP_NOZORDER makes SetWindowPos ignore its insert-after argument, which is why the child setters
// can pass nullptr there.
const UINT kChildFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
const int kMinVisibleWidth = 64;
const int kMinVisibleHeight = 32;

// Width and height are raised independently: 200 x 50 with a minimum of 100 x 80 becomes 200 x 80.
// A null minimum sets no limit.
void RaiseToMinimum(int& cx, int& cy, const SIZE* minimum) {
  if (!minimum) return;
  if (cx < minimum->cx) cx = minimum->cx;
  if (cy < minimum->cy) cy = minimum->cy;
}

}  // namespace

// Keeps a corner of the window reachable rather than the whole window. With a work area ending at
// (1920, 1040), the point (1900, 1030) becomes (1856, 1008). If the work area cannot be read, only
// the lower limit of zero applies.
void CDialogWindow::ClampToWorkArea(POINT& point) {
  if (point.x < 0) point.x = 0;
  if (point.y < 0) point.y = 0;
  RECT work;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
  if (point.x > work.right - kMinVisibleWidth) point.x = work.right - kMinVisibleWidth;
  if (point.y > work.bottom - kMinVisibleHeight) point.y = work.bottom - kMinVisibleHeight;
}

void CDialogWindow::SetPosition(POINT point) {
  ClampToWorkArea(point);
  SetWindowPos(m_hWnd, nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Workspace coordinates count from the work area's corner, screen coordinates from the screen's.
// With a 60-pixel taskbar on the left of a monitor starting at 0, x = 100 becomes 160; y stays the
// same, as nothing is reserved at the top.
POINT CDialogWindow::WorkspaceToScreen(POINT point, const RECT& monitor, const RECT& workArea) {
  point.x += workArea.left - monitor.left;
  point.y += workArea.top - monitor.top;
  return point;
}

// Takes a point in workspace coordinates, as WINDOWPLACEMENT stores it. Without monitor
// information the point is used unconverted; either way SetPosition still clamps it.
void CDialogWindow::SetNormalPosition(POINT point) {
  MONITORINFO info;
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY), &info))
    point = WorkspaceToScreen(point, info.rcMonitor, info.rcWork);
  SetPosition(point);
}

void CDialogWindow::SetSize(int cx, int cy, const SIZE* minimum) {
  RaiseToMinimum(cx, cy, minimum);
  SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // OnSizeChanged receives the size asked for after the raise to the minimum, not one read back
  // from the window.
  SIZE size = {cx, cy};
  OnSizeChanged(size);
}

// Position and size go into a single SetWindowPos call, so the window is not first moved and then
// resized in two steps.
void CDialogWindow::SetRect(int x, int y, int cx, int cy, const SIZE* minimum) {
  POINT point = {x, y};
  ClampToWorkArea(point);
  RaiseToMinimum(cx, cy, minimum);
  SetWindowPos(m_hWnd, nullptr, point.x, point.y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  SIZE size = {cx, cy};
  OnSizeChanged(size);
}

bool CDialogWindow::GetPlacement(WINDOWPLACEMENT& placement) const {
  // GetWindowPlacement requires the structure's length to be set beforehand.
  placement.length = sizeof(WINDOWPLACEMENT);
  return GetWindowPlacement(m_hWnd, &placement) != FALSE;
}

// The rectangle the three getters read: the normal (restored) one, unless the caller asks
// for the current one of a window that is not shown normally.
static RECT GetDialogRectangle(HWND window, bool normal) {
  RECT rect = {0, 0, 0, 0};
  WINDOWPLACEMENT placement;
  placement.length = sizeof(placement);
  // For a maximised or minimised window, normal selects between the restored rectangle and the
  // current one; a window shown normally uses rcNormalPosition in both cases. That rectangle is in
  // workspace coordinates for an ordinary top-level window, while GetWindowRect answers in screen
  // coordinates.
  if (!GetWindowPlacement(window, &placement) || (!normal && placement.showCmd != SW_SHOWNORMAL))
    GetWindowRect(window, &rect);
  else rect = placement.rcNormalPosition;
  return rect;
}

SIZE CDialogWindow::GetSize(bool normal) const {
  RECT rect = GetDialogRectangle(m_hWnd, normal);
  SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
  return size;
}

CWindowRect CDialogWindow::GetRect(bool normal) const {
  RECT rect = GetDialogRectangle(m_hWnd, normal);
  // CWindowRect holds a width and height instead of right and bottom edges: left 10, top 20, right
  // 110, bottom 70 gives 10, 20, 100, 50.
  return CWindowRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

POINT CDialogWindow::GetPosition(bool normal) const {
  RECT rect = GetDialogRectangle(m_hWnd, normal);
  POINT point = {rect.left, rect.top};
  return point;
}

bool CDialogWindow::SetChildPosition(HWND control, const POINT* position) {
  if (!position) return false;
  return SetWindowPos(control, nullptr, position->x, position->y, 0, 0, kChildFlags | SWP_NOSIZE) !=
         FALSE;
}

// An id without a control makes GetDlgItem return null, on which SetWindowPos fails, so the answer
// is false.
bool CDialogWindow::SetChildPosition(int id, const POINT* position) {
  return SetChildPosition(GetDlgItem(m_hWnd, id), position);
}

bool CDialogWindow::SetChildSize(HWND control, const SIZE* size) {
  if (!size) return false;
  return SetWindowPos(control, nullptr, 0, 0, size->cx, size->cy, kChildFlags | SWP_NOMOVE) !=
         FALSE;
}

bool CDialogWindow::SetChildSize(int id, const SIZE* size) {
  return SetChildSize(GetDlgItem(m_hWnd, id), size);
}

bool CDialogWindow::SetChildRect(HWND control, const CWindowRect* rect) {
  if (!rect) return false;
  return SetWindowPos(control, nullptr, rect->x, rect->y, rect->cx, rect->cy, kChildFlags) != FALSE;
}

bool CDialogWindow::SetChildRect(int id, const CWindowRect* rect) {
  return SetChildRect(GetDlgItem(m_hWnd, id), rect);
}

// Gives (0, 0) when the control's rectangle cannot be read, which looks the same as a control at
// the client origin.
POINT CDialogWindow::GetChildPosition(HWND control) const {
  POINT point = {0, 0};
  RECT rect;
  if (!GetWindowRect(control, &rect)) return point;
  point.x = rect.left;
  point.y = rect.top;
  // Converts to the dialog's client coordinates, the ones SetWindowPos expects for its direct
  // children. With the client origin at screen (300, 200), a control at (320, 250) gives (20, 50).
  ScreenToClient(m_hWnd, &point);
  return point;
}

POINT CDialogWindow::GetChildPosition(int id) const {
  return GetChildPosition(GetDlgItem(m_hWnd, id));
}

SIZE CDialogWindow::GetChildSize(HWND control) const {
  SIZE size = {0, 0};
  RECT rect;
  if (!GetWindowRect(control, &rect)) return size;
  size.cx = rect.right - rect.left;
  size.cy = rect.bottom - rect.top;
  return size;
}

SIZE CDialogWindow::GetChildSize(int id) const { return GetChildSize(GetDlgItem(m_hWnd, id)); }

CWindowRect CDialogWindow::GetChildRect(HWND control) const {
  POINT position = GetChildPosition(control);
  SIZE size = GetChildSize(control);
  return CWindowRect(position.x, position.y, size.cx, size.cy);
}

CWindowRect CDialogWindow::GetChildRect(int id) const {
  return GetChildRect(GetDlgItem(m_hWnd, id));
}

// Works because GetChildPosition and SetChildPosition use the same client coordinates for a direct
// child of the dialog.
bool CDialogWindow::MoveChildBy(HWND control, int dx, int dy) {
  POINT position = GetChildPosition(control);
  position.x += dx;
  position.y += dy;
  return SetChildPosition(control, &position);
}

bool CDialogWindow::MoveChildBy(int id, int dx, int dy) {
  return MoveChildBy(GetDlgItem(m_hWnd, id), dx, dy);
}

// True when the control exists (ShowWindow itself answers the previous visibility).
bool CDialogWindow::ShowChild(HWND control, bool show) {
  if (!IsWindow(control)) return false;
  ShowWindow(control, show ? SW_SHOWNA : SW_HIDE);
  return true;
}

bool CDialogWindow::ShowChild(int id, bool show) { return ShowChild(GetDlgItem(m_hWnd, id), show); }

bool CDialogWindow::FocusChild(HWND control) {
  if (!control) return false;  // WM_NEXTDLGCTL would take the focus away from every control
  // TRUE says that wParam is a control's handle, not a next/previous flag. The message is posted,
  // so a true result means it was queued; the focus moves once it is processed.
  return PostMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE) != FALSE;
}

bool CDialogWindow::FocusChild(int id) { return FocusChild(GetDlgItem(m_hWnd, id)); }

// Stays at (-1, -1) when there is no control, device context or font, or when measuring fails, so
// an empty text's zero width remains distinguishable.
SIZE CDialogWindow::MeasureChildText(HWND control, const std::wstring& text) const {
  SIZE result = {-1, -1};
  if (!control) return result;
  HDC dc = GetDC(control);
  if (!dc) return result;
  // A control that uses the system font answers WM_GETFONT with null and is therefore not
  // measured.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (font) {
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent;
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
      // Adds 4 pixels in each direction: an extent of 50 x 16 is reported as 54 x 20.
      result.cx = extent.cx + 4;
      result.cy = extent.cy + 4;
    }
    // The earlier font goes back before the release, so the control's font does not stay selected
    // in the context.
    SelectObject(dc, previous);
  }
  ReleaseDC(control, dc);
  return result;
}

SIZE CDialogWindow::MeasureChildText(int id, const std::wstring& text) const {
  return MeasureChildText(GetDlgItem(m_hWnd, id), text);
}

// The size is only the first buffer's length in characters, terminator included; longer texts are
// read again. True with an empty text means that the control really has none.
bool CDialogWindow::GetChildText(HWND control, std::wstring& text, int size) const {
  // Not every system reports a missing window through the last error.
  if (!IsWindow(control)) {
    text.clear();
    return false;
  }
  // A buffer of one character can hold no text at all, so reading would always look empty.
  if (size < 2) size = 2;
  for (;;) {
    text.assign(static_cast<size_t>(size) + 1, L'\0');
    // GetWindowTextW returns 0 both for an empty text and for a failure; clearing the last error
    // first lets the final test tell them apart.
    SetLastError(0);
    // With size 4 and the text "Hello", the first read gives 3 characters, which equals size - 1,
    // so size becomes 8. The second gives 5 and ends the loop. A text of exactly 3 characters also
    // takes the second read.
    int n = GetWindowTextW(control, &text[0], size);
    if (n == 0) break;
    // A text of size - 1 characters may have been cut; read again with twice the room.
    if (n != size - 1 || size > INT_MAX / 2) {
      text.resize(static_cast<size_t>(n));
      return true;
    }
    // The check above lets only sizes up to INT_MAX / 2 through, so doubling cannot overflow.
    size *= 2;
  }
  text.clear();
  return GetLastError() == 0;
}

bool CDialogWindow::GetChildText(int id, std::wstring& text, int size) const {
  return GetChildText(GetDlgItem(m_hWnd, id), text, size);
}
