/*
 * Keeps a dialog between a minimum and a maximum size while its border is dragged, and moves its
 * anchored controls along. OnInitDialog takes the starting size, which fills in limits still
 * marked (-1, -1); AddAnchor records the windows as they stand. OnSizing, OnSize and OnSizeChanged
 * lead to LayoutChildren, which works from the change since the last recorded size, so the same
 * size reported twice moves nothing. The limits are applied in OnSizing alone; the other two lay
 * out the size they get.
 */
#include "dialogs/ResizableDialogWindow.h"

namespace {

bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

const SIZE kInitialSizeMark = {-1, -1};

SIZE MakeSize(LONG cx, LONG cy) {
  SIZE size = {cx, cy};
  return size;
}

}  // namespace

CResizableDialogWindow::CResizableDialogWindow()
    : m_InitialSize(kInitialSizeMark),
      m_MinSize(kInitialSizeMark),
      m_MaxSize(MakeSize(kNoMaximum, kNoMaximum)) {}

CResizableDialogWindow::~CResizableDialogWindow() {
  m_Anchors.clear();
  m_Windows.clear();
}

void CResizableDialogWindow::SetMinSize(const SIZE* minimum) {
  if (!minimum) return;
  // Until OnInitDialog has run, m_InitialSize is itself the mark, so the mark stays stored and is
  // resolved there.
  m_MinSize = *minimum == kInitialSizeMark ? m_InitialSize : *minimum;
}

void CResizableDialogWindow::SetMaxSize(const SIZE* maximum) {
  if (!maximum) return;
  m_MaxSize = *maximum == kInitialSizeMark ? m_InitialSize : *maximum;
}

void CResizableDialogWindow::SetMinMaxSize(const SIZE* minimum, const SIZE* maximum) {
  SetMinSize(minimum);
  SetMaxSize(maximum);
}

void CResizableDialogWindow::OnInitDialog() {
  m_InitialSize = GetSize(true);
  if (m_MinSize == kInitialSizeMark) m_MinSize = m_InitialSize;
  if (m_MaxSize == kInitialSizeMark) m_MaxSize = m_InitialSize;
}

void CResizableDialogWindow::AddWindow(HWND window) {
  if (m_Windows.count(window)) return;
  RECT rect;
  if (!GetWindowRect(window, &rect)) SetRectEmpty(&rect);
  WindowRecord record;
  record.size = MakeSize(rect.right - rect.left, rect.bottom - rect.top);
  record.position.x = rect.left;
  record.position.y = rect.top;
  if (window != GetHwnd()) ScreenToClient(GetHwnd(), &record.position);
  m_Windows.insert(std::make_pair(window, record));
}

void CResizableDialogWindow::AddAnchor(HWND anchor, HWND control, int widthFactor, int xFactor,
                                       int heightFactor, int yFactor) {
  AddWindow(anchor);
  AddWindow(control);
  AnchorRecord record = {anchor, control, widthFactor, xFactor, heightFactor, yFactor};
  m_Anchors.insert(std::make_pair(anchor, record));
}

void CResizableDialogWindow::AddAnchor(HWND anchor, int controlId, int widthFactor, int xFactor,
                                       int heightFactor, int yFactor) {
  AddAnchor(anchor, GetDlgItem(GetHwnd(), controlId), widthFactor, xFactor, heightFactor, yFactor);
}

// A call serves this anchor only: controls anchored to a control moved here need a call of their
// own.
void CResizableDialogWindow::LayoutChildren(HWND anchor, const SIZE* size) {
  std::map<HWND, WindowRecord>::iterator anchorRecord = m_Windows.find(anchor);
  if (anchorRecord == m_Windows.end() || !size) return;
  // With a recorded width of 400 and a new one of 450, dx is 50: a width factor of 1 widens the
  // control by 50, an x factor of 1 moves it right by 50, and 0 leaves that value alone.
  const int dx = size->cx - anchorRecord->second.size.cx;
  const int dy = size->cy - anchorRecord->second.size.cy;
  anchorRecord->second.size = *size;

  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
  typedef std::multimap<HWND, AnchorRecord>::iterator AnchorIterator;
  std::pair<AnchorIterator, AnchorIterator> range = m_Anchors.equal_range(anchor);
  for (AnchorIterator it = range.first; it != range.second; ++it) {
    const AnchorRecord& a = it->second;
    std::map<HWND, WindowRecord>::iterator control = m_Windows.find(a.control);
    if (control == m_Windows.end()) continue;
    const int w = dx * a.widthFactor;
    const int x = dx * a.xFactor;
    const int h = dy * a.heightFactor;
    const int y = dy * a.yFactor;
    // The running record is the base, not the window's current rectangle, so a move made by
    // SetChildPosition does not enter into it.
    WindowRecord& record = control->second;
    record.size.cx += w;
    record.size.cy += h;
    record.position.x += x;
    record.position.y += y;
    if (w != 0 || h != 0)
      SetWindowPos(a.control, nullptr, 0, 0, record.size.cx, record.size.cy, flags | SWP_NOMOVE);
    if (x != 0 || y != 0)
      SetWindowPos(a.control, nullptr, record.position.x, record.position.y, 0, 0,
                   flags | SWP_NOSIZE);
  }
}

bool CResizableDialogWindow::OnSizing(RECT* rect, UINT edge) {
  if (!rect) return false;
  int width = rect->right - rect->left;
  int height = rect->bottom - rect->top;
  const bool rightEdge = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  const bool bottomEdge =
      edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  // The dragged side gives way and the opposite one stays put. With a minimum width of 300, a
  // rectangle from 200 to 450 becomes 150 to 450 when the left edge is dragged and 200 to 500 when
  // the right one is.
  LONG& horizontal = rightEdge ? rect->right : rect->left;
  LONG& vertical = bottomEdge ? rect->bottom : rect->top;
  const int outwardX = rightEdge ? 1 : -1;
  const int outwardY = bottomEdge ? 1 : -1;

  if (width < m_MinSize.cx) {
    horizontal += outwardX * (m_MinSize.cx - width);
    width = m_MinSize.cx;
  }
  // Checked after the minimum, so the maximum wins if the two conflict.
  if (m_MaxSize.cx != kNoMaximum && width > m_MaxSize.cx) {
    horizontal -= outwardX * (width - m_MaxSize.cx);
    width = m_MaxSize.cx;
  }
  if (height < m_MinSize.cy) {
    vertical += outwardY * (m_MinSize.cy - height);
    height = m_MinSize.cy;
  }
  if (m_MaxSize.cy != kNoMaximum && height > m_MaxSize.cy) {
    vertical -= outwardY * (height - m_MaxSize.cy);
    height = m_MaxSize.cy;
  }
  SIZE size = MakeSize(width, height);
  // The controls are laid out before the window takes the size; an OnSize with that same size then
  // finds no difference.
  LayoutChildren(GetHwnd(), &size);
  return true;
}

bool CResizableDialogWindow::OnSize(UINT sizeType) {
  // Minimising is left out, so the records keep the layout from before it.
  if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
    SIZE size = GetSize(false);
    LayoutChildren(GetHwnd(), &size);
  }
  return true;
}

void CResizableDialogWindow::OnSizeChanged(const SIZE& size) { LayoutChildren(GetHwnd(), &size); }
