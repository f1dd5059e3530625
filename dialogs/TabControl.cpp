/*
 * Builds the pages, lays them over the tab control's display area and keeps one of them visible.
 * Create has to run first: it stores the handles the other methods use, subclasses the parent and
 * passes each new page to AddPage, which fills the page list and the id map. SetCurSel and the
 * parent's TCN_SELCHANGE both end in SelectPage, the one place where the current page changes and
 * the event fires.
 */
#include "dialogs/TabControl.h"

#include <commctrl.h>

#include <cstring>

#include "dialogs/EscapedException.h"
#include "dialogs/ThemeBinding.h"

namespace {

const DWORD kEnableTabTexture = 6;  // ETDT_ENABLETAB

// Copies byte by byte, so the address needs no WORD alignment.
WORD ReadWord(const BYTE* bytes) {
  WORD value;
  memcpy(&value, bytes, sizeof(value));
  return value;
}

// The size in dialog units that a dialog template gives, read from a standard template at
// offsets 14 and 16, or from an extended one (signature 0xFFFF) at offsets 22 and 24.
bool ReadTemplateSize(const void* data, DWORD size, int& cx, int& cy) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  bool extended = size >= 4 && ReadWord(bytes) == 1 && ReadWord(bytes + 2) == 0xFFFF;
  DWORD offset = extended ? 22 : 14;
  // The two size words end at offset + 4, so a standard template needs 18 bytes and an extended
  // one 26; a shorter one leaves cx and cy untouched.
  if (size < offset + 4) return false;
  cx = static_cast<SHORT>(ReadWord(bytes + offset));
  cy = static_cast<SHORT>(ReadWord(bytes + offset + 2));
  return true;
}

}  // namespace

// An m_Current of -1 means no page yet, so the first SelectPage(0) is not taken for a repeat.
CTabControl::CTabControl()
    : m_hParent(nullptr), m_hTab(nullptr), m_Current(-1), m_hCurrentPage(nullptr), m_PageCount(0) {
  m_SizeIncrease.cx = 0;
  m_SizeIncrease.cy = 0;
}

CTabControl::~CTabControl() {
  for (size_t i = 0; i < m_Pages.size(); ++i) DestroyWindow(m_Pages[i]);
  m_Pages.clear();
  m_Controls.clear();
  DisconnectAll();
  // Done while the object is still whole: in the base destructor OnMessage would already be pure
  // virtual.
  UnsubclassAll();
}

bool CTabControl::Create(HWND parent, HWND tab, const CResourceModule* module, int count,
                         const int* ids) {
  m_hParent = parent;
  m_hTab = tab;
  Subclass(parent);

  m_PageCount = 0;
  int largestCx = 0;
  int largestCy = 0;
  bool ok = true;
  HINSTANCE program = GetModuleHandleW(nullptr);
  // Ids without a page leave no gap: if the second of three fails to load, the third becomes page
  // 1.
  for (int i = 0; i < count; ++i) {
    CHandle<CResHandleTraits> resource;
    DWORD size = 0;
    const void* data = nullptr;
    if (!module ||
        !module->LoadResource(static_cast<WORD>(ids[i]), RT_DIALOG, resource, size, data)) {
      ok = false;
      continue;
    }
    HWND page = CreateDialogIndirectParamW(program, static_cast<LPCDLGTEMPLATEW>(data), parent,
                                           PageDialogProc, 0);
    if (!page) continue;
    AddPage(page);
    int cx = 0;
    int cy = 0;
    if (ReadTemplateSize(data, size, cx, cy)) {
      if (cx > largestCx) largestCx = cx;
      if (cy > largestCy) largestCy = cy;
    }
    // Raised only after AddPage, which inserts its tab at m_PageCount: the first at 0, the next at
    // 1.
    ++m_PageCount;
  }

  RECT display = {0, 0, largestCx, largestCy};
  MapDialogRect(parent, &display);
  RECT tabRect;
  GetWindowRect(tab, &tabRect);
  int currentWidth = tabRect.right - tabRect.left;
  int currentHeight = tabRect.bottom - tabRect.top;
  RECT adjusted = display;
  // TRUE turns a display rectangle into the window rectangle around it, so left and top normally
  // become negative. If 0,0,300,200 became -4,-24,304,204, the control would need 308 by 228
  // pixels, and with its left edge at screen x 100 the pages would start at 104.
  SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&adjusted));
  int newWidth = adjusted.right - adjusted.left;
  int newHeight = adjusted.bottom - adjusted.top;
  // The control never shrinks, so the increase is never negative: needing 308, a width of 250
  // grows by 58 and one of 400 by 0.
  if (newWidth < currentWidth) newWidth = currentWidth;
  if (newHeight < currentHeight) newHeight = currentHeight;
  SetWindowPos(tab, nullptr, 0, 0, newWidth, newHeight, SWP_NOMOVE | SWP_NOZORDER);
  m_SizeIncrease.cx = newWidth - currentWidth;
  m_SizeIncrease.cy = newHeight - currentHeight;

  // The display area's top left: the tab control's top left plus the frame that the
  // adjustment put around the display rectangle.
  POINT origin = {tabRect.left - adjusted.left, tabRect.top - adjusted.top};
  // GetWindowRect gave screen coordinates, but child windows are placed in the parent's client
  // coordinates.
  ScreenToClient(parent, &origin);
  for (size_t i = 0; i < m_Pages.size(); ++i)
    SetWindowPos(m_Pages[i], HWND_TOP, origin.x, origin.y, 0, 0, SWP_NOSIZE);

  if (m_PageCount > 0) SetCurSel(0);
  return ok;
}

void CTabControl::AddPage(HWND page) {
  m_Pages.push_back(page);
  EnumChildWindows(page, CollectControl, reinterpret_cast<LPARAM>(this));
  ThrowEscapedException();
  ShowWindow(page, SW_HIDE);
  EnableWindow(page, FALSE);
  SetWindowLongW(page, GWL_STYLE, GetWindowLongW(page, GWL_STYLE) & ~WS_BORDER);
  if (UxThemeIsAppThemed()) UxThemeEnableDialogTexture(page, kEnableTabTexture);

  wchar_t label[256];
  label[0] = L'\0';
  // The page's caption becomes its tab label, cut to 255 characters by the buffer.
  if (GetWindowTextW(page, label, 256) <= 0) label[0] = L'\0';
  TCITEMW item;
  ZeroMemory(&item, sizeof(item));
  item.mask = TCIF_TEXT;
  item.pszText = label;
  SendMessageW(m_hTab, TCM_INSERTITEMW, static_cast<WPARAM>(m_PageCount),
               reinterpret_cast<LPARAM>(&item));
}

// A failed insertion stops the enumeration; the caller throws it on (EscapedException.h).
BOOL CALLBACK CTabControl::CollectControl(HWND child, LPARAM self) try {
  CTabControl* tab = reinterpret_cast<CTabControl*>(self);
  tab->m_Controls.insert(std::make_pair(GetDlgCtrlID(child), child));
  return TRUE;
} catch (...) {
  KeepEscapedException();
  return FALSE;
}

void CTabControl::SetCurSel(int index) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be switched by the call below.
  SendMessageW(m_hTab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  SelectPage(index, true);
}

void CTabControl::SelectPage(int index, bool activate) {
  if (index == m_Current || index < 0 || index >= static_cast<int>(m_Pages.size())) return;
  if (m_hCurrentPage) {
    ShowWindow(m_hCurrentPage, SW_HIDE);
    EnableWindow(m_hCurrentPage, FALSE);
  }
  // Built before m_Current changes, so that it carries the old index, and fired last, so that
  // handlers find the new page already shown and enabled.
  CNewTabSelectedEvent event(this, m_Current, index);
  m_Current = index;
  m_hCurrentPage = m_Pages[index];
  ShowWindow(m_hCurrentPage, activate ? SW_SHOW : SW_SHOWNA);
  EnableWindow(m_hCurrentPage, TRUE);
  Fire(event);
}

HWND CTabControl::GetControl(int id) const {
  std::map<int, HWND>::const_iterator it = m_Controls.find(id);
  return it == m_Controls.end() ? nullptr : it->second;
}

HWND CTabControl::GetPage(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Pages.size())) return nullptr;
  return m_Pages[index];
}

void CTabControl::OnMessage(CMessage& message) {
  if (message.hwnd != m_hParent || message.msg != WM_NOTIFY) return;
  const NMHDR* header = reinterpret_cast<const NMHDR*>(message.lParam);
  // PageDialogProc forwards notifications from the pages to this same parent, so the sender is
  // compared to keep out a tab control that sits on a page.
  if (!header || header->code != static_cast<UINT>(TCN_SELCHANGE) || header->hwndFrom != m_hTab)
    return;
  int index = static_cast<int>(SendMessageW(m_hTab, TCM_GETCURSEL, 0, 0));
  // Takes the focus off the old page before SelectPage hides and disables it.
  SetFocus(m_hTab);
  SelectPage(index, false);
}

// The parent's own procedure keeps what its handlers throw; nothing here throws.
INT_PTR CALLBACK CTabControl::PageDialogProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY || msg == WM_COMMAND)
    return static_cast<INT_PTR>(SendMessageW(GetParent(page), msg, wParam, lParam));
  // As the answer to WM_INITDIALOG this also keeps a new page from taking the keyboard focus.
  return FALSE;
}
