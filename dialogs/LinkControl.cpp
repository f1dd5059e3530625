/*
 * Turns a static text control into a clickable link by subclassing both it and its parent. Attach
 * hooks the two windows and gives the control an underlined copy of its font. From then on
 * OnMessage sorts messages by window: the control's side handles cursor, clicks, focus and
 * painting, the parent's side supplies the colours. A click goes to the callback, for instance a
 * CShellExecuteLink, which hands its target to the shell.
 */
#include "dialogs/LinkControl.h"

#include <shellapi.h>

namespace {

// The hand cursor of every link, released at process exit.
CHandle<CCursorHandleTraits> g_HandCursor;

}  // namespace

CLinkControl::CLinkControl()
    : m_pCallback(nullptr),
      m_Colour(kDefaultColour),
      m_hControl(nullptr),
      m_hParent(nullptr),
      m_hPreviousFont(nullptr) {}

CLinkControl::~CLinkControl() {
  // The control must be back on its previous font before the underlined one is let go.
  Detach();
  m_UnderlinedFont.Attach(nullptr);
}

HCURSOR CLinkControl::GetHandCursor() { return g_HandCursor.Get(); }

bool CLinkControl::Attach(HINSTANCE module, WORD cursorId, HWND parent, HWND control,
                          ILinkControlCallback* callback, COLORREF colour) {
  if (g_HandCursor.IsNull())
    g_HandCursor.Attach(static_cast<HCURSOR>(
        LoadImageW(module, MAKEINTRESOURCEW(cursorId), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));
  // A link serves one control at a time, so a former one is released first, even if the new
  // subclassing then fails.
  Detach();
  if (!Subclass(control)) return false;
  if (!Subclass(parent)) {
    Unsubclass(control);
    return false;
  }
  m_hControl = control;
  m_hParent = parent;
  m_Colour = colour;
  m_pCallback = callback;

  // Null when the control uses the system font; it then gets no underlined font.
  m_hPreviousFont = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW description;
  if (m_hPreviousFont &&
      GetObjectW(m_hPreviousFont, sizeof(description), &description) == sizeof(description)) {
    description.lfUnderline = TRUE;
    m_UnderlinedFont.Attach(CreateFontIndirectW(&description));
    if (m_UnderlinedFont.IsValid())
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_UnderlinedFont.Get()), TRUE);
  }
  UpdateWindow(control);
  return true;
}

void CLinkControl::Detach() {
  // m_hControl is set only between a successful Attach and Detach, so a second Detach does
  // nothing.
  if (!m_hControl) return;
  Unsubclass(m_hControl);
  Unsubclass(m_hParent);
  SendMessageW(m_hControl, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPreviousFont), TRUE);
  m_hPreviousFont = nullptr;
  m_hControl = nullptr;
  m_hParent = nullptr;
}

void CLinkControl::OnMessage(CMessage& message) {
  // Handled with result 0 is the starting assumption; a branch that wants the previous procedure
  // to run sets handled back to false.
  message.handled = true;
  message.result = 0;
  if (message.hwnd == m_hControl) OnControlMessage(message);
  else if (message.hwnd == m_hParent) OnParentMessage(message);
  else message.handled = false;
}

void CLinkControl::OnControlMessage(CMessage& message) {
  switch (message.msg) {
    case WM_SETCURSOR: SetCursor(g_HandCursor.Get()); break;
    case WM_LBUTTONUP: Click(); break;
    case WM_KEYUP:
      if (message.wParam == VK_SPACE) Click();
      else message.handled = false;
      break;
    case WM_NCHITTEST:
      message.result = HTCLIENT;  // a static control would let the mouse through
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:  // focus marks shown or hidden
      // The previous procedure runs first, so that the repaint finds the new focus or mark state.
      message.result = message.CallDefault();
      InvalidateRect(m_hControl, nullptr, TRUE);
      break;
    case WM_PAINT:
    case WM_PRINTCLIENT: Paint(message); break;
    default: message.handled = false; break;
  }
}

void CLinkControl::OnParentMessage(CMessage& message) {
  // lParam is the control asking for its colours; other static controls of the parent are left
  // alone.
  if (message.msg != WM_CTLCOLORSTATIC || reinterpret_cast<HWND>(message.lParam) != m_hControl) {
    message.handled = false;
    return;
  }
  HDC dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, m_Colour);
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  message.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The static control draws itself into the DC (its own WM_PRINTCLIENT), then the focus
// rectangle goes on top. WM_PAINT paints the invalid part through BeginPaint the same way.
void CLinkControl::Paint(CMessage& message) {
  if (message.msg == WM_PRINTCLIENT) {
    message.result = message.CallDefault();
    DrawFocusMark(reinterpret_cast<HDC>(message.wParam));
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hControl, &paint);
  if (!dc) return;
  // CallDefault would pass on WM_PAINT itself, so the previous procedure is called directly with
  // WM_PRINTCLIENT and the DC from BeginPaint.
  CallWindowProcW(message.previous, m_hControl, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                  PRF_CLIENT | PRF_ERASEBKGND);
  DrawFocusMark(dc);
  EndPaint(m_hControl, &paint);
}

// Around the text as the static control lays it out (wrapped at its width, aligned by its
// style), one pixel wider on each side, within the client area.
void CLinkControl::DrawFocusMark(HDC dc) {
  if (!dc || GetFocus() != m_hControl) return;
  if (SendMessageW(m_hControl, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return;
  RECT client;
  if (!GetClientRect(m_hControl, &client)) return;
  int length = GetWindowTextLengthW(m_hControl);
  std::wstring text(size_t(length) + 1, L'\0');
  // The reported length can exceed what is copied, so the text is cut to the real count; the extra
  // character made room for the terminator.
  text.resize(size_t(GetWindowTextW(m_hControl, &text[0], length + 1)));
  LONG_PTR style = GetWindowLongPtrW(m_hControl, GWL_STYLE);
  UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  RECT mark = client;
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hControl, WM_GETFONT, 0, 0)));
  DrawTextW(dc, text.c_str(), int(text.size()), &mark, format);
  SelectObject(dc, oldFont);
  // DT_CALCRECT measured from the left edge, so the rectangle is shifted to match the alignment.
  // In a client area 100 wide, a text 40 wide gets 30 to 70 when centred and 60 to 100 at the
  // right; widening makes the latter 59 to 101, and the clipping brings 101 back to 100.
  LONG width = mark.right - mark.left;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: mark.left = client.left + (client.right - client.left - width) / 2; break;
    case SS_RIGHT: mark.left = client.right - width; break;
    default: break;
  }
  mark.right = mark.left + width;
  InflateRect(&mark, 1, 0);
  IntersectRect(&mark, &mark, &client);
  if (IsRectEmpty(&mark)) mark = client;  // no text: the whole control
  DrawFocusRect(dc, &mark);
}

void CLinkControl::Click() {
  if (m_pCallback) m_pCallback->OnLinkClicked(this);
}

CShellExecuteLink::CShellExecuteLink() {}

CShellExecuteLink::CShellExecuteLink(const std::wstring& target) : m_Target(target) {}

CShellExecuteLink::~CShellExecuteLink() {}

bool CShellExecuteLink::OnLinkClicked(CLinkControl* link) {
  HWND owner = link ? link->GetParentWindow() : nullptr;
  HINSTANCE result = ShellExecuteW(owner, L"open", m_Target.c_str(), L"", L"", SW_SHOWNORMAL);
  // ShellExecuteW signals success by a value above 32.
  return reinterpret_cast<INT_PTR>(result) > 32;
}
