#include "dialogs/LinkControl.h"

#include <shellapi.h>

namespace {

// The hand cursor of every link, released at process exit.
CHandle<CCursorHandleTraits> g_HandCursor;

}  // namespace

CLinkControl::CLinkControl()
    : m_pCallback(NULL),
      m_Colour(kDefaultColour),
      m_hControl(NULL),
      m_hParent(NULL),
      m_hPreviousFont(NULL) {}

CLinkControl::~CLinkControl() {
  Detach();
  m_UnderlinedFont.Attach(NULL);
}

HCURSOR CLinkControl::GetHandCursor() { return g_HandCursor.Get(); }

bool CLinkControl::Attach(HINSTANCE module, WORD cursorId, HWND parent, HWND control,
                          ILinkControlCallback* callback, COLORREF colour) {
  if (g_HandCursor.IsNull())
    g_HandCursor.Attach(static_cast<HCURSOR>(
        LoadImageW(module, MAKEINTRESOURCEW(cursorId), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));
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
  if (!m_hControl) return;
  Unsubclass(m_hControl);
  Unsubclass(m_hParent);
  SendMessageW(m_hControl, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPreviousFont), TRUE);
  m_hPreviousFont = NULL;
  m_hControl = NULL;
  m_hParent = NULL;
}

void CLinkControl::OnMessage(CMessage& message) {
  message.handled = true;
  message.result = 0;
  if (message.hwnd == m_hControl) OnControlMessage(message);
  else if (message.hwnd == m_hParent) OnParentMessage(message);
  else message.handled = false;
}

void CLinkControl::OnControlMessage(CMessage& message) {
  switch (message.msg) {
    case WM_SETCURSOR:
      SetCursor(g_HandCursor.Get());
      break;
    case WM_LBUTTONUP:
      Click();
      break;
    case WM_KEYUP:
      if (message.wParam == VK_SPACE) Click();
      else message.handled = false;
      break;
    case WM_NCHITTEST:
      message.result = HTCLIENT;  // a static control would let the mouse through
      break;
    default:
      message.handled = false;
      break;
  }
}

void CLinkControl::OnParentMessage(CMessage& message) {
  if (message.msg != WM_CTLCOLORSTATIC || reinterpret_cast<HWND>(message.lParam) != m_hControl) {
    message.handled = false;
    return;
  }
  HDC dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, m_Colour);
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  message.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void CLinkControl::Click() {
  if (m_pCallback) m_pCallback->OnLinkClicked(this);
}

CShellExecuteLink::CShellExecuteLink() {}

CShellExecuteLink::CShellExecuteLink(const std::wstring& target) : m_Target(target) {}

CShellExecuteLink::~CShellExecuteLink() {}

bool CShellExecuteLink::OnLinkClicked(CLinkControl* link) {
  HWND owner = link ? link->GetParentWindow() : NULL;
  HINSTANCE result = ShellExecuteW(owner, L"open", m_Target.c_str(), L"", L"", SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}
