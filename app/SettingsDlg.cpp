/*
 * Runs the settings window around one dirty flag. Initialisation creates the tab control first,
 * because both the language list and the extra size of the dialog come from it, and then fills the
 * list. A new selection sets the flag, which enables Apply; OK and Apply store the selected
 * module's code only while it is set, and storing clears it. Language and window position both go
 * through GetShellSettings.
 */
#include "app/SettingsDlg.h"

#include "app/HTMLHelp.h"
#include "app/ShellCalls.h"
#include "app/ShellSettings.h"
#include "app/StartUp.h"
#include "foundation/CaseFold.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

const UINT kHelpTopic = 40039;  // "settings-window.html"
const int kPageIds[] = {IDD_SETTINGS_LANGUAGE};

// Only A to Z are folded, so "de-DE" equals "DE-de", while other characters must match exactly.
bool SameCode(const std::wstring& a, const std::wstring& b) {
  return EqualsFoldedAZ(a.c_str(), a.size(), b.c_str(), b.size());
}

}  // namespace

CSettingsDlg::CSettingsDlg(HICON icon) : m_hIcon(icon), m_Dirty(false), m_hLanguageList(nullptr) {
  // The dialog stands at both ends of each connection: the events of its own window come back to
  // its OnEvent overloads.
  CConnector::Connect<CDialogMessageEvent>(*this, *this);
  CConnector::Connect<CDialogCommandEvent>(*this, *this);
  CConnector::Connect<CDialogInitializeEvent>(*this, *this);
  CConnector::Connect<CDialogTerminateEvent>(*this, *this);
}

CSettingsDlg::~CSettingsDlg() {}

bool CSettingsDlg::OnInitialize(CDialogInitializeEvent& event) {
  SendMessageW(event.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(event.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  PlaceAtStoredPosition();
  // The page template comes from the language module in use, else from the program.
  m_TabControl.Create(event.hwnd, GetDlgItem(event.hwnd, IDC_SETTINGS_TAB), &g_ResourceModule, 1,
                      kPageIds);
  // Must follow Create, since the list is a control of the tab page, and precede FillLanguageList,
  // which does nothing without the handle.
  FindLanguageList();
  GrowWithTabControl();
  FillLanguageList(event.hwnd);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so filling the list has not set the flag; this call
  // brings the Apply button into its disabled state.
  SetDirty(false);
  return true;
}

void CSettingsDlg::PlaceAtStoredPosition() {
  POINT stored = GetShellSettings().GetDialogPosition(kSettingsDialogSlot);
  // Testing x alone is enough, because an empty slot carries the marker there; the dialog then
  // stays where it was created.
  if (stored.x != kNoStoredPosition) SetNormalPosition(stored);
}

void CSettingsDlg::GrowWithTabControl() {
  // If the tab control grew by 20 by 10, the three buttons move 20 right and 10 down and the
  // dialog becomes 20 wider and 10 higher, so the margins around the buttons stay the same.
  SIZE growth = m_TabControl.GetSizeIncrease();
  MoveControlBy(IDC_SETTINGS_OK, growth.cx, growth.cy);
  MoveControlBy(IDC_SETTINGS_APPLY, growth.cx, growth.cy);
  MoveControlBy(IDCANCEL, growth.cx, growth.cy);
  SIZE size = GetSize(true);
  SetSize(size.cx + growth.cx, size.cy + growth.cy, nullptr);
}

bool CSettingsDlg::MoveControlBy(int id, int dx, int dy) {
  POINT position = GetChildPosition(id);
  position.x += dx;
  position.y += dy;
  return SetChildPosition(id, &position);
}

HWND CSettingsDlg::FindLanguageList() {
  m_hLanguageList = m_TabControl.GetControl(IDC_SETTINGS_LANGUAGE);
  return m_hLanguageList;
}

void CSettingsDlg::FillLanguageList(HWND window) {
  if (!m_hLanguageList) return;
  IShellSettings& settings = GetShellSettings();
  const std::wstring current = settings.GetLanguage();
  const CLanguageModule* currentModule = settings.FindModule(current);
  LRESULT selected = -1;
  for (const auto& entry : settings.GetModulesByName(current)) {
    std::wstring text = settings.GetDisplayName(entry.second, current, true);
    LRESULT index =
        SendMessageW(m_hLanguageList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) continue;  // CB_ERR or CB_ERRSPACE: the entry is not listed
    // The module pointer travels as item data, so GetSelectedModule gets the module back without
    // interpreting the displayed text.
    SendMessageW(m_hLanguageList, CB_SETITEMDATA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(entry.second));
    if (currentModule && entry.second == currentModule) selected = index;
  }
  // With no match selected is still -1, which CB_SETCURSEL would take as a request to clear the
  // selection, so entry 0 is chosen. On an empty list the call fails and GetSelectedModule later
  // gives nullptr.
  SendMessageW(m_hLanguageList, CB_SETCURSEL, static_cast<WPARAM>(selected >= 0 ? selected : 0), 0);
}

const CLanguageModule* CSettingsDlg::GetSelectedModule() const {
  if (!m_hLanguageList) return nullptr;
  LRESULT index = SendMessageW(m_hLanguageList, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return nullptr;
  LRESULT data = SendMessageW(m_hLanguageList, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (data == CB_ERR) return nullptr;
  return reinterpret_cast<const CLanguageModule*>(data);
}

void CSettingsDlg::ApplySettings(const CLanguageModule* module, HWND owner, bool) {
  IShellSettings& settings = GetShellSettings();
  if (module) {
    // Read before SetLanguage overwrites it, or the comparison below would find no change. The new
    // code is stored before the notice appears, and even when it differs only in case: going from
    // "en" to "EN" stores "EN" without a notice.
    const std::wstring oldCode = settings.GetLanguage();
    const std::wstring newCode = settings.GetModuleCode(module);
    settings.SetLanguage(newCode);
    if (!SameCode(oldCode, newCode)) {
      ShowMessageBox(owner, CText(40063, L"").GetText(), CText(40064, L"").GetText(),
                     MB_OK | MB_ICONEXCLAMATION);
    }
  }
  SetDirty(false);
}

void CSettingsDlg::SetDirty(bool dirty) {
  m_Dirty = dirty;
  // Before the window exists only the flag changes, as there is no button to update.
  HWND apply = GetHwnd() ? GetDlgItem(GetHwnd(), IDC_SETTINGS_APPLY) : nullptr;
  if (!apply) return;
  // A disabled button that keeps the focus leaves the dialog without one: Tab, Enter and
  // Escape would do nothing. The focus goes to the list first (without the page nothing
  // makes the dialog dirty, so there is always a list here when Apply has the focus).
  if (!dirty && m_hLanguageList && GetFocus() == apply)
    SendMessageW(GetHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hLanguageList), TRUE);
  EnableWindow(apply, dirty ? TRUE : FALSE);
}

bool CSettingsDlg::OnCommand(CDialogCommandEvent& event) {
  switch (event.id) {
    case IDC_SETTINGS_OK:
      // Applying comes before Close because the restart notice needs the dialog as its owner.
      if (m_Dirty) ApplySettings(GetSelectedModule(), event.hwnd, true);
      Close();
      return true;
    case IDC_SETTINGS_APPLY:
      if (m_Dirty) ApplySettings(GetSelectedModule(), event.hwnd, false);
      return true;
    case IDCANCEL: Close(); return true;
    case IDC_SETTINGS_LANGUAGE:
      // The list's other notifications count as handled too, but leave the flag alone.
      if (event.code == CBN_SELCHANGE) SetDirty(true);
      return true;
    default: return false;
  }
}

bool CSettingsDlg::OnMessage(CDialogMessageEvent& event) {
  switch (event.msg) {
    case WM_CLOSE: Close(); return true;
    case WM_HELP: ShowHelpTopic(event.hwnd, kHelpTopic); return true;
    default: return false;
  }
}

bool CSettingsDlg::OnTerminate(CDialogTerminateEvent&) {
  // Every way the dialog ends comes here: OK, Cancel, Escape and the close box.
  GetShellSettings().SetDialogPosition(kSettingsDialogSlot, GetPosition(true));
  return true;
}
