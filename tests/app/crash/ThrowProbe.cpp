// A program that throws a C++ exception in a handler of the dialog framework, inside one of
// the procedures the system calls, under the same catch-all as the program's entry function.
// The catch-all's box is shown for real: a thread of the probe answers it once it is seen.
// The file named by the first argument receives a line "destroyed" when the probe's dialogs
// are destroyed, then the box (caption, a line feed, the text, "type N unowned") and how it
// ended: "answered" when the thread answered it, else "ended by itself".
// Usage: ThrowProbe.exe OUTFILE modal|modeless|nested|initialize|subclass
//   modal       a modal dialog's message handler throws (the dialog loop ends)
//   modeless    a modeless dialog's message handler throws during the message loop
//   nested      a modal dialog opened by a modeless one's handler throws while initialising
//   initialize  a modeless dialog's initialise handler throws during its creation
//   subclass    a subclass handler of a dialog's control throws
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/ShellCalls.h"
#include "app/StartUp.h"
#include "dialogs/DialogWindow.h"
#include "dialogs/Subclass.h"
#include "tests/app/crash/ProbeOutput.h"

namespace {

using probe_output::Append;

const UINT kProbeDialog = 100;  // ThrowProbe.rc
const int kProbeEdit = 101;
const wchar_t kReportCaption[] = L"Quorvel - Unhandled error";

std::atomic<bool> g_Answered(false);

// Answers the catch-all's box once it is visible; gives up after 20 s.
DWORD WINAPI AnswerReport(LPVOID) {
  for (int i = 0; i < 1000; ++i, Sleep(20)) {
    HWND box = FindWindowW(L"#32770", kReportCaption);
    if (!box || !IsWindowVisible(box)) continue;
    g_Answered = true;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return 0;
  }
  return 1;
}

int WINAPI ShowAndRecord(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  Append(std::wstring(caption) + L"\n" + text + L"\ntype " + std::to_wstring(type) +
         (owner ? L" owned" : L" unowned"));
  int answer = MessageBoxW(owner, text, caption, type);
  Append(g_Answered && answer == IDOK ? L"\nanswered" : L"\nended by itself");
  return answer;
}

class CProbeDialog : public CDialogWindow,
                     public CSlot<CDialogMessageEvent>,
                     public CSlot<CDialogInitializeEvent> {
public:
  CProbeDialog() {
    CConnector::Connect<CDialogMessageEvent>(*this, *this);
    CConnector::Connect<CDialogInitializeEvent>(*this, *this);
  }
  virtual ~CProbeDialog() { Append(L"destroyed\n"); }

  bool OnEvent(CDialogMessageEvent& event) override {
    if (event.msg != WM_APP || !onApp) return false;
    onApp();
    return true;
  }
  bool OnEvent(CDialogInitializeEvent& event) override {
    if (onInitialize) onInitialize(event.hwnd);
    return true;
  }

  int Run(bool modal) {
    CDialogWindowParams params;
    params.dialogId = kProbeDialog;
    params.modal = modal;
    params.showMode = 1;
    params.module = GetModuleHandleW(nullptr);
    return Create(params);
  }

  std::function<void(HWND)> onInitialize;
  std::function<void()> onApp;
};

class CThrowingHandler : public CSubclassedWindow {
public:
  void OnMessage(CMessage& message) override {
    if (message.msg == WM_APP) throw std::runtime_error("subclass handler");
  }
};

void PostApp(HWND window) { PostMessageW(window, WM_APP, 0, 0); }

// Runs the case; the exception ends it (the exit code 0 says that it did not).
int RunCase(const std::wstring& mode) {
  CProbeDialog dialog;
  if (mode == L"modal") {
    dialog.onInitialize = PostApp;
    dialog.onApp = []() { throw std::runtime_error("modal handler"); };
    dialog.Run(true);
    return 0;
  }
  CProbeDialog inner;
  CThrowingHandler handler;
  if (mode == L"modeless") {
    dialog.onInitialize = PostApp;
    dialog.onApp = []() { throw std::bad_alloc(); };
  } else if (mode == L"nested") {
    inner.onInitialize = [](HWND) { throw std::runtime_error("inner initialise handler"); };
    dialog.onInitialize = PostApp;
    dialog.onApp = [&inner]() { inner.Run(true); };
  } else if (mode == L"initialize") {
    dialog.onInitialize = [](HWND) { throw std::runtime_error("initialise handler"); };
  } else if (mode == L"subclass") {
    dialog.onInitialize = [&handler](HWND window) {
      HWND edit = GetDlgItem(window, kProbeEdit);
      handler.Subclass(edit);
      PostApp(edit);
    };
  } else {
    return 3;
  }
  if (dialog.Run(false) != 0) return 4;
  dialog.RunMessageLoop();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 3;
  probe_output::File() = argv[1];
  SetMessageBoxFunction(ShowAndRecord);
  HANDLE answering = CreateThread(nullptr, 0, AnswerReport, nullptr, 0, nullptr);
  if (!answering) return 5;
  CloseHandle(answering);
  // As in the program's entry function.
  try {
    return RunCase(argv[2]);
  } catch (...) {
    return ReportEscapedException();
  }
}
