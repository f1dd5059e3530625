#include "app/AboutDlg.h"

#include "app/App.h"
#include "app/HTMLHelp.h"
#include "app/ShellCalls.h"
#include "app/ShellSettings.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

const UINT kHelpTopic = 40035;  // "about-quorvel-window.html"
// A COLORREF keeps blue in its third byte, so this is pure blue, not red.
const COLORREF kLinkColour = 0xFF0000;

HINSTANCE ProgramModule() { return g_App ? g_App->GetInstance() : GetModuleHandleW(nullptr); }

}  // namespace

const wchar_t* const CAboutDlg::kModuleAddress = L"http://xml.example.invalid/quorvel-xml/";

CShellCallLink::CShellCallLink() {}

CShellCallLink::~CShellCallLink() {}

// ShellExecute reports success with a value above 32 and an error with 32 or less, so the returned
// handle is compared as a number.
bool CShellCallLink::OnLinkClicked(CLinkControl* link) {
  HWND owner = link ? link->GetParentWindow() : nullptr;
  HINSTANCE result = CallShellExecute(owner, L"open", GetTarget().c_str(), L"", L"", SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

CAboutDlg::CAboutDlg(HICON icon) : m_hIcon(icon) {
  CConnector::Connect<CDialogMessageEvent>(*this, *this);
  CConnector::Connect<CDialogCommandEvent>(*this, *this);
  CConnector::Connect<CDialogInitializeEvent>(*this, *this);
  CConnector::Connect<CDialogTerminateEvent>(*this, *this);
}

CAboutDlg::~CAboutDlg() {}

bool CAboutDlg::OnInitialize(CDialogInitializeEvent& event) {
  SendMessageW(event.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(event.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  PlaceAtStoredPosition();
  // The picture and the links' cursor come from the program, never from a language module.
  HINSTANCE programModule = ProgramModule();
  ShowPicture(event.hwnd, programModule);
  FillTexts(event.hwnd);
  AttachLinks(event.hwnd, programModule);
  EnlargeTitle(event.hwnd);
  return true;
}

// Only x is compared with the marker for an empty slot; when it matches, no position is set.
void CAboutDlg::PlaceAtStoredPosition() {
  POINT stored = GetShellSettings().GetDialogPosition(kAboutBoxSlot);
  if (stored.x != kNoStoredPosition) SetNormalPosition(stored);
}

void CAboutDlg::ShowPicture(HWND window, HINSTANCE programModule) {
  m_Picture.Attach(LoadImageW(programModule, MAKEINTRESOURCEW(IDB_ABOUT), IMAGE_BITMAP, 0, 0, 0));
  if (m_Picture.IsNull()) return;
  HWND control = GetDlgItem(window, IDC_ABOUT_PICTURE);
  SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_Picture.Get()));
  FitPictureControl(control);
}

void CAboutDlg::FitPictureControl(HWND control) {
  // The control sizes itself to the bitmap edge included, which leaves its client area short
  // by the sunken edge, and a static control may stretch the bitmap into that area: grow it by
  // its edge so that the bitmap is drawn at its own size.
  BITMAP bitmap = {};
  RECT outer = {}, inner = {};
  if (!control || GetObjectW(m_Picture.Get(), sizeof(bitmap), &bitmap) != sizeof(bitmap) ||
      !GetWindowRect(control, &outer) || !GetClientRect(control, &inner))
    return;
  int edgeX = (outer.right - outer.left) - inner.right;
  int edgeY = (outer.bottom - outer.top) - inner.bottom;
  SetWindowPos(control, nullptr, 0, 0, bitmap.bmWidth + edgeX, bitmap.bmHeight + edgeY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAboutDlg::FillTexts(HWND window) {
  // The current language module's texts; ids it lacks come from the program.
  SetDlgItemTextW(window, IDC_ABOUT_VERSION, CText(40002, L"").GetText());
  SetDlgItemTextW(window, IDC_ABOUT_DATE, CText(40001, L"").GetText());
  SetDlgItemTextW(window, IDC_ABOUT_NOTICE, CText(40000, L"").GetText());
}

void CAboutDlg::AttachLinks(HWND window, HINSTANCE programModule) {
  CText homePage(40033, L"");
  homePage.ReplaceMany({{L"[SOURCE]", L"about"}, {L"[HOST]", GetUpdateHost()}}, true);
  m_HomePageTarget.SetTarget(homePage.GetText());
  m_HomePageLink.Attach(programModule, IDC_LINK_HAND, window,
                        GetDlgItem(window, IDC_ABOUT_HOMEPAGE), &m_HomePageTarget, kLinkColour);
  m_ModuleTarget.SetTarget(kModuleAddress);
  m_ModuleLink.Attach(programModule, IDC_LINK_HAND, window,
                      GetDlgItem(window, IDC_ABOUT_MODULE_LINK), &m_ModuleTarget, kLinkColour);
}

// Copies the description of the title's current font and changes only the height, so the face and
// weight stay. A height of -11 becomes -198 / 8 = -24. When the control reports no font or its
// description can't be read, the title keeps what it has.
void CAboutDlg::EnlargeTitle(HWND window) {
  HWND title = GetDlgItem(window, IDC_ABOUT_TITLE);
  HFONT font = title ? reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)) : nullptr;
  LOGFONTW description;
  if (!font || GetObjectW(font, sizeof(description), &description) != sizeof(description)) return;
  // 2.25 times the dialog font; the division drops the remainder toward zero.
  description.lfHeight = description.lfHeight * 18 / 8;
  m_TitleFont.Attach(CreateFontIndirectW(&description));
  if (m_TitleFont.IsValid())
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(m_TitleFont.Get()), TRUE);
}

bool CAboutDlg::OnCommand(CDialogCommandEvent& event) {
  // Escape reaches a dialog as IDCANCEL; other commands are left unhandled.
  if (event.id != IDCANCEL) return false;
  Close();
  return true;
}

bool CAboutDlg::OnMessage(CDialogMessageEvent& event) {
  switch (event.msg) {
    case WM_CLOSE: Close(); return true;
    case WM_HELP: ShowHelpTopic(event.hwnd, kHelpTopic); return true;
    default: return false;
  }
}

bool CAboutDlg::OnTerminate(CDialogTerminateEvent&) {
  GetShellSettings().SetDialogPosition(kAboutBoxSlot, GetPosition(true));
  return true;
}
