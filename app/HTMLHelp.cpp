/*
 * Opens help topics through the HTML Help viewer and files or web pages through the shell, turning
 * failures into message boxes. ShowHelpTopic builds the help file's path, hands it to a
 * short-lived CHTMLHelp and picks a box from the result code of ShowTopic. OpenWithShell and
 * OpenUpdatePage both end in OpenTarget, which starts the target and fills in the message when
 * that fails.
 */
#include "app/HTMLHelp.h"

#include <io.h>

#include "app/App.h"
#include "app/ShellCalls.h"

namespace {

std::wstring& UpdateHost() {
  static std::wstring host(L"update.example.invalid");
  return host;
}

}  // namespace

CHTMLHelp::CHTMLHelp() : m_Available(false) {}

CHTMLHelp::~CHTMLHelp() {}

bool CHTMLHelp::SetFile(const wchar_t* path) {
  m_Available = path && _waccess(path, 0) == 0;
  m_HelpFile = m_Available ? path : L"";
  return !m_Available;
}

int CHTMLHelp::ShowTopic(const wchar_t* topic) {
  if (!m_Available) return 1;
  // With the file help.chm and the topic main-window.html the address is
  // help.chm::/main-window.html; a null topic leaves it ending in "::/".
  std::wstring address = m_HelpFile + L"::/" + (topic ? topic : L"");
  HtmlHelpFunction viewer = GetHtmlHelpFunction();
  if (!viewer) return 2;
  return viewer(GetDesktopWindow(), address.c_str(), kHHDisplayToc, 0) ? 0 : 2;
}

std::wstring CHTMLHelp::GetLastErrorText() {
  HtmlHelpFunction viewer = GetHtmlHelpFunction();
  if (!viewer) return std::wstring();
  HHLastError record = {sizeof(HHLastError), S_OK, nullptr};
  HWND answered =
      viewer(GetDesktopWindow(), nullptr, kHHGetLastError, reinterpret_cast<DWORD_PTR>(&record));
  std::wstring text;
  // The description is copied by its BSTR length, and only for a real failure code, but it is
  // freed in either case.
  if (answered && FAILED(record.hr) && record.description)
    text.assign(record.description, SysStringLen(record.description));
  if (record.description) SysFreeString(record.description);
  return text;
}

void ShowHelpTopic(HWND owner, UINT topicId) {
  CApp ownModule(nullptr);
  CApp* app = g_App ? g_App : &ownModule;
  CText path(40020, L"");
  path.Replace(L"[INSTALLPATH]", app->GetModuleDir());
  CHTMLHelp help;
  // The result can be ignored: for a missing file ShowTopic returns 1, and the box below is chosen
  // from that.
  help.SetFile(path.GetText());
  CText topic(topicId, L"");
  int shown = help.ShowTopic(topic.GetText());
  if (shown == 1) {
    CText message(40021, L"");
    ShowMessageBox(owner, message.GetText(), CText(40013, L"").GetText(), MB_ICONERROR | MB_OK);
  } else if (shown == 2) {
    CText message(40012, L"");
    message.Replace(L"[ERROR]", help.GetLastErrorText());
    ShowMessageBox(owner, message.GetText(), CText(40013, L"").GetText(), MB_ICONERROR | MB_OK);
  }
}

namespace {

// OpenWithShell; a message of the update page also gets the host for "[HOST]", in the same
// scan as the other placeholders, so nothing inserted is searched again.
bool OpenTarget(HWND owner, const wchar_t* verb, const wchar_t* target, CText& message,
                const CText& caption, bool fillHost) {
  HINSTANCE started = CallShellExecute(owner, verb, target, L"", L"", SW_SHOWNORMAL);
  INT_PTR result = reinterpret_cast<INT_PTR>(started);
  // ShellExecute packs its outcome into the handle: values above 32 mean success, so 33 passes,
  // while 2 (file not found) goes on to the error text.
  if (result > 32) return true;
  std::wstring error = CText(GetShellExecuteErrorTextId(result), L"").GetString();
  const wchar_t* file = target ? target : L"";
  if (fillHost) {
    message.ReplaceMany({{L"[FILEPATH]", file}, {L"[ERROR]", error}, {L"[HOST]", UpdateHost()}},
                        false);
  } else {
    message.ReplaceMany({{L"[FILEPATH]", file}, {L"[ERROR]", error}}, false);
  }
  ShowMessageBox(owner, message.GetText(), caption.GetText(), MB_ICONERROR | MB_OK);
  return false;
}

}  // namespace

bool OpenWithShell(HWND owner, const wchar_t* verb, const wchar_t* target, CText& message,
                   const CText& caption) {
  return OpenTarget(owner, verb, target, message, caption, false);
}

void OpenUpdatePage(HWND owner, const wchar_t* source) {
  CText address(40029, L"");
  // One scan fills both, so a source that holds "[HOST]" is inserted as it stands.
  address.ReplaceMany({{L"[HOST]", UpdateHost()}, {L"[SOURCE]", source ? source : L""}}, false);
  CText message(40016, L"");
  OpenTarget(owner, L"open", address.GetText(), message, CText(40017, L""), true);
}

const std::wstring& GetUpdateHost() { return UpdateHost(); }

void SetUpdateHost(const std::wstring& host) { UpdateHost() = host; }
