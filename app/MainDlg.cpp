#include "app/MainDlg.h"

#include "app/AboutDlg.h"
#include "app/App.h"
#include "app/HTMLHelp.h"
#include "app/SettingsDlg.h"
#include "app/ShellCalls.h"
#include "app/ShellSettings.h"
#include "app/StartUp.h"
#include "dialogs/TempCursor.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

// Help topics (string-table ids of the topic pages).
const UINT kTopicMainWindow = 40038;    // "main-window.html"
const UINT kTopicIntroduction = 40042;  // "introduction.html"
const UINT kTopicSupport = 40040;       // "support.html"

// A modal dialog of the main window, its template taken through the program's resource
// module (the language in use, else the program).
CDialogWindowParams ModalParams(UINT dialogId, HWND parent) {
  CDialogWindowParams params;
  params.dialogId = dialogId;
  params.modal = true;
  params.parent = parent;
  params.module = g_ResourceModule.GetModule();
  params.fallbackModule = g_ResourceModule.GetFallbackModule();
  return params;
}

}  // namespace

CMainDlg::CMainDlg() {
  CConnector::Connect<CDialogMessageEvent>(*this, *this);
  CConnector::Connect<CDialogCommandEvent>(*this, *this);
  CConnector::Connect<CDialogInitializeEvent>(*this, *this);
  CConnector::Connect<CDialogTerminateEvent>(*this, *this);
}

CMainDlg::~CMainDlg() {}

bool CMainDlg::OnInitialize(CDialogInitializeEvent& event) {
  CTempCursor wait(IDC_WAIT);
  LoadIcons(event.hwnd);
  PlaceAtStoredPosition();
  return true;
}

void CMainDlg::LoadIcons(HWND window) {
  // The icons are the program's own, whatever language module is in use.
  HINSTANCE instance = g_App ? g_App->GetInstance() : GetModuleHandleW(nullptr);
  m_BigIcon.Attach(static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUORVEL), IMAGE_ICON, 32, 32, 0)));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_BigIcon.Get()));
  m_SmallIcon.Attach(static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUORVEL), IMAGE_ICON, 16, 16, 0)));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_SmallIcon.Get()));
}

void CMainDlg::PlaceAtStoredPosition() {
  // Only the position is applied: the window keeps the size of its template.
  CWindowRect stored = GetShellSettings().GetDialogRect(kMainWindowSlot);
  if (stored.x == kNoStoredPosition) return;
  // Stored from the placement's normal rectangle, so in its workspace coordinates.
  POINT position = {stored.x, stored.y};
  SetNormalPosition(position);
}

bool CMainDlg::OnCommand(CDialogCommandEvent& event) {
  switch (event.id) {
    case IDC_MAIN_EXIT: CloseAndSave(kClose); return true;
    case IDM_EDIT_SETTINGS: ShowSettingsDialog(event.hwnd); return true;
    case IDM_HELP_WINDOW: ShowHelpTopic(event.hwnd, kTopicMainWindow); return true;
    case IDM_HELP_INTRODUCTION: ShowHelpTopic(event.hwnd, kTopicIntroduction); return true;
    case IDM_ABOUT: ShowAboutBox(event.hwnd); return true;
    case IDM_SUPPORT: ShowHelpTopic(event.hwnd, kTopicSupport); return true;
    case IDM_CHECK_UPDATES: OpenUpdatePage(event.hwnd, L"menu"); return true;
    default: return false;  // Escape's IDCANCEL among them: it does nothing here
  }
}

void CMainDlg::ShowSettingsDialog(HWND owner) {
  CSettingsDlg dialog(GetSmallIcon());
  dialog.Create(ModalParams(IDD_SETTINGS, owner));
}

void CMainDlg::ShowAboutBox(HWND owner) {
  CAboutDlg dialog(GetSmallIcon());
  dialog.Create(ModalParams(IDD_ABOUT, owner));
}

bool CMainDlg::OnMessage(CDialogMessageEvent& event) {
  switch (event.msg) {
    case WM_CLOSE:  // the close box, Alt+F4 and the system menu
      CloseAndSave(kClose);
      return true;
    case WM_ENDSESSION: return OnEndSession(event);
    case WM_HELP: ShowHelpTopic(event.hwnd, kTopicMainWindow); return true;
    default: return false;
  }
}

bool CMainDlg::OnEndSession(CDialogMessageEvent& event) {
  // Only a session that really ends saves; the window is left to Windows.
  if (event.wParam == TRUE) event.msgResult = CloseAndSave(kSaveOnly) ? 1 : 0;
  return true;
}

bool CMainDlg::CloseAndSave(int mode) {
  // The normal (restored) rectangle, also when the window is minimised.
  GetShellSettings().SetDialogRect(kMainWindowSlot, GetRect(true));
  bool result = SaveSettings();
  if (result && mode != kSaveOnly) Close();
  return result;
}

bool CMainDlg::SaveSettings() {
  IShellSettings& settings = GetShellSettings();
  while (!settings.Save()) {
    DWORD error = GetLastError();
    CText message(40050, L"");
    message.ReplaceWithSystemError(L"[ERROR]", error, CText(40028, L"").GetText(), true);
    int answer = ShowMessageBox(GetHwnd(), message.GetText(), CText(40051, L"").GetText(),
                                MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    if (answer == IDRETRY) continue;
    // Ignore closes without having saved; Abort (and a box that could not be shown)
    // keeps the window open.
    return answer == IDIGNORE;
  }
  return true;
}
