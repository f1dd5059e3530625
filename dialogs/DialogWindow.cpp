#include "dialogs/DialogWindow.h"

#include <windowsx.h>

#include <map>

#include "dialogs/EscapedException.h"

namespace {

// Process-wide state of the dialog framework, used on the GUI thread only.

// Every dialog between WM_INITDIALOG and WM_DESTROY.
std::map<HWND, CDialogWindow*> g_Windows;

// The modal dialog with accelerators that runs on a thread, with its message-filter hook.
struct CHookEntry {
  HHOOK hook;
  CDialogWindow* dialog;
};
std::map<DWORD, CHookEntry> g_Hooks;

// Class names registered by Create, with the module each was registered for.
std::map<std::wstring, HINSTANCE> g_RegisteredClasses;

// The size grip: a right triangle with its right angle at the origin, pointing up and to
// the left, moved to the client area's lower right corner when used.
class CSizeGripShape {
public:
  CSizeGripShape() : width(GetSystemMetrics(SM_CXSIZE)), height(GetSystemMetrics(SM_CYSIZE)) {
    POINT points[3] = {{-width, 0}, {0, 0}, {0, -height}};
    triangle.Attach(CreatePolygonRgn(points, 3, ALTERNATE));
  }
  virtual ~CSizeGripShape() {}
  int width;
  int height;
  CHandle<CRGNHandleTraits> triangle;
};
CSizeGripShape g_SizeGrip;

const ATOM kSystemDialogClass = 0x8002;

// Registers a copy of the system dialog class under the name for the module; a name that
// an earlier Create registered is unregistered first. Failures are not reported.
void RegisterDialogClass(const std::wstring& name, HINSTANCE module) {
  std::map<std::wstring, HINSTANCE>::iterator it = g_RegisteredClasses.find(name);
  if (it != g_RegisteredClasses.end()) {
    UnregisterClassW(name.c_str(), it->second);
    g_RegisteredClasses.erase(it);
  }
  WNDCLASSW wc;
  ZeroMemory(&wc, sizeof(wc));
  if (!GetClassInfoW(nullptr, MAKEINTATOM(kSystemDialogClass), &wc)) return;
  wc.lpszClassName = name.c_str();
  wc.hInstance = module;
  if (RegisterClassW(&wc)) g_RegisteredClasses[name] = module;
}

}  // namespace

CDialogWindowParams::CDialogWindowParams()
    : dialogId(0),
      acceleratorId(0),
      module(nullptr),
      fallbackModule(nullptr),
      parent(nullptr),
      modal(true),
      showMode(0),
      sizeGrip(false) {}

CDialogWindowParams::~CDialogWindowParams() {}

CDialogWindow::CDialogWindow()
    : m_State(kStateNew),
      m_Destroying(false),
      m_TerminateFired(false),
      m_FiringTerminate(false),
      m_ExitCode(0),
      m_HasTitle(false),
      m_hAccelerators(nullptr),
      m_hWnd(nullptr) {
  SetRectEmpty(&m_GripRect);
}

CDialogWindow::~CDialogWindow() {
  m_Destroying = true;
  Close();
}

int CDialogWindow::Create(const CDialogWindowParams& params) {
  m_Params = params;
  m_HasTitle = !m_Params.title.empty();
  m_hWnd = nullptr;
  if (!m_Params.parent || !IsWindow(m_Params.parent)) m_Params.parent = GetDesktopWindow();

  m_hAccelerators = nullptr;
  if (m_Params.acceleratorId != 0) {
    LPCWSTR id = MAKEINTRESOURCEW(m_Params.acceleratorId);
    m_hAccelerators = LoadAcceleratorsW(m_Params.module, id);
    if (!m_hAccelerators && m_Params.fallbackModule)
      m_hAccelerators = LoadAcceleratorsW(m_Params.fallbackModule, id);
  }

  LPCWSTR templateId = MAKEINTRESOURCEW(m_Params.dialogId);
  HINSTANCE templateModule = m_Params.module;
  if (!FindResourceW(templateModule, templateId, RT_DIALOG))
    templateModule = m_Params.fallbackModule;
  if (!m_Params.className.empty()) RegisterDialogClass(m_Params.className, templateModule);

  m_State = kStateRunning;
  m_TerminateFired = false;
  LPARAM self = reinterpret_cast<LPARAM>(this);

  if (!m_Params.modal) {
    HWND window = CreateDialogParamW(templateModule, templateId, m_Params.parent, DialogProc, self);
    ThrowEscapedException();  // one that the initialisation's handlers let escape
    if (!window) return -1;
    if (m_Params.showMode == 1) ShowWindow(window, SW_SHOW);
    else if (m_Params.showMode == 2) ShowWindow(window, SW_HIDE);
    return 0;
  }

  // One modal dialog with accelerators per thread owns the hook; an outer one that is
  // still running gets its entry back afterwards.
  const DWORD thread = GetCurrentThreadId();
  bool hadOuter = false;
  CHookEntry outer = {nullptr, nullptr};
  if (m_hAccelerators) {
    std::map<DWORD, CHookEntry>::iterator it = g_Hooks.find(thread);
    if (it != g_Hooks.end()) {
      hadOuter = true;
      outer = it->second;
    }
    CHookEntry entry = {nullptr, this};
    g_Hooks[thread] = entry;
    g_Hooks[thread].hook = SetWindowsHookExW(WH_MSGFILTER, MessageFilterHook, nullptr, thread);
  }
  INT_PTR result = DialogBoxParamW(templateModule, templateId, m_Params.parent, DialogProc, self);
  if (m_hAccelerators) {
    std::map<DWORD, CHookEntry>::iterator it = g_Hooks.find(thread);
    if (it != g_Hooks.end()) {
      if (it->second.hook) UnhookWindowsHookEx(it->second.hook);
      if (hadOuter) it->second = outer;
      else g_Hooks.erase(it);
    }
  }
  // An exception kept by a procedure ended the dialog's loop; it goes on from here.
  ThrowEscapedException();
  return static_cast<int>(result);
}

void CDialogWindow::Close() {
  // A terminate handler that closes the dialog leaves the ending to the Close (or the
  // WM_DESTROY) that fired it, which then has the handler's exit code.
  if (m_State == kStateEnded || m_FiringTerminate) return;
  FireTerminate();
  if (m_State != kStateRunning) return;
  m_State = kStateEnded;
  if (m_Params.modal) EndDialog(m_hWnd, m_ExitCode);
  else DestroyWindow(m_hWnd);
}

void CDialogWindow::FireTerminate() {
  if (m_TerminateFired) return;
  // Marked before the handlers run, so the event fires once even when one of them ends
  // the dialog.
  m_TerminateFired = true;
  m_ExitCode = 0;
  if (m_Destroying || HasEscapedException()) return;
  CDialogTerminateEvent event(m_hWnd);
  m_FiringTerminate = true;
  CSignal<CDialogTerminateEvent>::Fire(event);
  m_FiringTerminate = false;
  m_ExitCode = event.exitCode;
}

bool CDialogWindow::PumpMessage(bool peek) {
  MSG msg;
  bool quit;
  if (peek) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    quit = msg.message == WM_QUIT;
  } else {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) return false;
    quit = got == 0;
  }
  if (!quit && !(m_hWnd && IsWindow(m_hWnd) && IsDialogMessageW(m_hWnd, &msg)) &&
      !(m_hAccelerators && TranslateAcceleratorW(m_hWnd, m_hAccelerators, &msg))) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // An exception that a procedure kept while the message was handled goes on from here.
  ThrowEscapedException();
  return quit;
}

void CDialogWindow::RunMessageLoop() {
  while (!PumpMessage(false)) {
  }
}

// Every procedure that the system calls catches what its handlers throw (EscapedException.h).
LRESULT CALLBACK CDialogWindow::MessageFilterHook(int code, WPARAM wParam, LPARAM lParam) try {
  std::map<DWORD, CHookEntry>::iterator it = g_Hooks.find(GetCurrentThreadId());
  if (it == g_Hooks.end()) return 0;
  CDialogWindow* dialog = it->second.dialog;
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg && msg->message >= 0x0100 && msg->message <= 0x0108 && dialog &&
      dialog->m_hAccelerators &&
      TranslateAcceleratorW(dialog->m_hWnd, dialog->m_hAccelerators, msg))
    return 1;
  return CallNextHookEx(it->second.hook, code, wParam, lParam);
} catch (...) {
  KeepEscapedException();
  return 0;
}

INT_PTR CALLBACK CDialogWindow::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) try {
  CDialogWindow* dialog = nullptr;
  if (msg == WM_INITDIALOG) {
    dialog = reinterpret_cast<CDialogWindow*>(lParam);
    if (!dialog) return FALSE;  // a dialog created without its object
    dialog->m_hWnd = hwnd;
    g_Windows[hwnd] = dialog;
    if (dialog->m_HasTitle) SetWindowTextW(hwnd, dialog->m_Params.title.c_str());
    dialog->OnInitDialog();
  } else {
    std::map<HWND, CDialogWindow*>::iterator it = g_Windows.find(hwnd);
    if (it == g_Windows.end()) return FALSE;
    dialog = it->second;
  }

  bool handled = false;
  LRESULT result = 0;
  // What the handlers throw is kept; the window's bookkeeping below still runs.
  try {
    if (!dialog->m_Destroying && !HasEscapedException())
      dialog->Dispatch(msg, wParam, lParam, handled, result);
    if (msg == WM_DESTROY) dialog->FireTerminate();
  } catch (...) {
    KeepEscapedException();
    handled = false;
  }

  if (msg == WM_DESTROY) {
    if (!dialog->m_Params.modal) PostQuitMessage(dialog->m_ExitCode);
    g_Windows.erase(hwnd);
    dialog->m_State = kStateEnded;
  }
  if (handled) SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  if (msg == WM_QUERYENDSESSION) return static_cast<INT_PTR>(result);
  return handled ? TRUE : FALSE;
} catch (...) {
  KeepEscapedException();
  return FALSE;
}

void CDialogWindow::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled,
                             LRESULT& result) {
  bool fireMessage = true;
  LRESULT preset = 0;
  switch (msg) {
    case WM_NCHITTEST:
      fireMessage = !(m_Params.sizeGrip && HandleNcHitTest(lParam, handled, result));
      break;
    case WM_SIZE:
      handled = OnSize(static_cast<UINT>(wParam));
      fireMessage = !handled;
      break;
    case WM_SIZING:
      handled = OnSizing(reinterpret_cast<RECT*>(lParam), static_cast<UINT>(wParam));
      fireMessage = !handled;
      break;
    case WM_COMMAND:
      handled = HandleCommand(wParam, lParam, result);
      preset = result;
      fireMessage = !handled;
      break;
    case WM_NOTIFY:
      handled = HandleNotify(lParam, result);
      preset = result;
      fireMessage = !handled;
      break;
    case WM_INITDIALOG:
      HandleInitDialog(handled, result);
      fireMessage = false;
      break;
    default: break;
  }
  if (fireMessage) {
    CDialogMessageEvent event(m_hWnd, msg, wParam, lParam, preset);
    handled = CSignal<CDialogMessageEvent>::Fire(event);
    result = event.msgResult;
  }
  if (msg == WM_PAINT && m_Params.sizeGrip) PaintSizeGrip();
}

bool CDialogWindow::HandleNcHitTest(LPARAM lParam, bool& handled, LRESULT& result) {
  if (!IsOnSizeGrip(lParam)) return false;
  handled = true;
  result = HTBOTTOMRIGHT;
  return true;
}

bool CDialogWindow::HandleCommand(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  CDialogCommandEvent event(m_hWnd, wParam, lParam);
  bool handled = CSignal<CDialogCommandEvent>::Fire(event);
  result = event.msgResult;
  return handled;
}

bool CDialogWindow::HandleNotify(LPARAM lParam, LRESULT& result) {
  CDialogCCNotificationEvent event(m_hWnd, reinterpret_cast<NMHDR*>(lParam));
  bool handled = CSignal<CDialogCCNotificationEvent>::Fire(event);
  result = event.msgResult;
  return handled;
}

void CDialogWindow::HandleInitDialog(bool& handled, LRESULT& result) {
  CDialogInitializeEvent event(m_hWnd);
  CSignal<CDialogInitializeEvent>::Fire(event);
  handled = true;
  result = TRUE;
}

void CDialogWindow::OnInitDialog() {}

bool CDialogWindow::OnSize(UINT) { return false; }

void CDialogWindow::OnSizeChanged(const SIZE&) {}

bool CDialogWindow::OnSizing(RECT*, UINT) { return false; }

bool CDialogWindow::GetGrip(RECT& rect, CHandle<CRGNHandleTraits>& region) const {
  RECT client;
  if (!m_hWnd || !GetClientRect(m_hWnd, &client) || g_SizeGrip.triangle.IsNull()) return false;
  rect.left = client.right - g_SizeGrip.width;
  rect.top = client.bottom - g_SizeGrip.height;
  rect.right = client.right;
  rect.bottom = client.bottom;
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  if (!copy) return false;
  region.Attach(copy);
  if (CombineRgn(copy, static_cast<HRGN>(g_SizeGrip.triangle.Get()), nullptr, RGN_COPY) == ERROR)
    return false;
  OffsetRgn(copy, client.right, client.bottom);
  return true;
}

bool CDialogWindow::IsOnSizeGrip(LPARAM screenPoint) const {
  RECT rect;
  CHandle<CRGNHandleTraits> region;
  if (!GetGrip(rect, region)) return false;
  POINT point = {GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (!ScreenToClient(m_hWnd, &point)) return false;
  return PtInRegion(static_cast<HRGN>(region.Get()), point.x, point.y) != FALSE;
}

void CDialogWindow::PaintSizeGrip() {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return;
  RECT rect;
  CHandle<CRGNHandleTraits> region;
  if (GetGrip(rect, region)) {
    HRGN grip = static_cast<HRGN>(region.Get());
    InvalidateRect(m_hWnd, &m_GripRect, TRUE);
    SelectClipRgn(dc, grip);
    DrawFrameControl(dc, &rect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    ValidateRgn(m_hWnd, grip);
    m_GripRect = rect;
    SelectClipRgn(dc, nullptr);
  }
  ReleaseDC(m_hWnd, dc);
}
