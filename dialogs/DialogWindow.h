// CDialogWindow: the base of every window of the application. It runs a dialog template
// of a resource module modally or modelessly, turns the dialog's messages into virtual
// hooks and five signals, fires a terminate event exactly once when the dialog ends, and
// runs the thread's message loop for a modeless dialog. Extras: a title set at start, a
// private window class, accelerators (in modal dialogs through a message-filter hook) and
// a size grip in the lower right corner.
#pragma once

#include <windows.h>

#include <string>

#include "dialogs/Connector.h"
#include "dialogs/Events.h"
#include "dialogs/WindowRect.h"
#include "foundation/Handle.h"

// The creation record of a dialog, copied by CDialogWindow::Create.
class CDialogWindowParams {
public:
  CDialogWindowParams();
  virtual ~CDialogWindowParams();

  UINT dialogId;             // RT_DIALOG template (16-bit id)
  UINT acceleratorId;        // accelerator table (16-bit id); 0 = none
  HINSTANCE module;          // holds the template and the accelerators
  HINSTANCE fallbackModule;  // used when the module lacks them; 0 = none
  HWND parent;               // owner; 0 or a non-window means the desktop window
  bool modal;                // true: Create waits for the end code
  int showMode;              // modeless only: 1 SW_SHOW, 2 SW_HIDE, else the template's
  bool sizeGrip;             // draw and hit-test a size grip
  std::wstring title;        // not empty: the window text set at WM_INITDIALOG
  std::wstring className;    // not empty: a class of this name is registered; the template
                             // must name it
};

class CDialogWindow : public CSignal<CDialogMessageEvent>,
                      public CSignal<CDialogCommandEvent>,
                      public CSignal<CDialogCCNotificationEvent>,
                      public CSignal<CDialogInitializeEvent>,
                      public CSignal<CDialogTerminateEvent> {
public:
  enum { kStateNew = 0, kStateRunning = 1, kStateEnded = 2 };

  CDialogWindow();
  // Ends a running dialog without firing the terminate event (a modeless one posts
  // WM_QUIT with 0).
  virtual ~CDialogWindow();

  // Runs the dialog: modal, returns the end code (the exit code, or the platform's failure
  // value); modeless, returns 0, or -1 when no window could be created.
  int Create(const CDialogWindowParams& params);
  // Ends the dialog: fires the terminate event (once), then EndDialog for a modal dialog
  // or DestroyWindow for a modeless one. Nothing once the dialog has ended.
  void Close();

  // One step of the message loop (waiting unless peek); true when WM_QUIT was taken.
  bool PumpMessage(bool peek);
  void RunMessageLoop();  // steps until WM_QUIT

  HWND GetHwnd() const { return m_hWnd; }
  int GetExitCode() const { return m_ExitCode; }
  bool HasWindow() const { return m_hWnd != nullptr && IsWindow(m_hWnd); }
  const CDialogWindowParams& GetParams() const { return m_Params; }
  int GetState() const { return m_State; }
  bool IsRunning() const { return m_State == kStateRunning; }
  HINSTANCE GetModule(bool fallback = false) const {
    return fallback ? m_Params.fallbackModule : m_Params.module;
  }

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MessageFilterHook(int code, WPARAM wParam, LPARAM lParam);

  // Geometry of the dialog itself (screen coordinates). ClampToWorkArea makes negative
  // coordinates 0 and keeps at least 64 x 32 pixels left of the work area's right and
  // above its bottom edge.
  static void ClampToWorkArea(POINT& point);
  void SetPosition(POINT point);  // clamped
  // A position as GetPosition(true) gives it (the placement's workspace coordinates, which
  // count from the top left of the work area of the window's monitor), moved back to
  // screen coordinates and then set like SetPosition. So a stored position comes back at
  // the same spot whatever taskbars take up the top or left of the screen.
  void SetNormalPosition(POINT point);
  static POINT WorkspaceToScreen(POINT point, const RECT& monitor, const RECT& workArea);
  // A given minimum raises the size; OnSizeChanged follows with the size set.
  void SetSize(int cx, int cy, const SIZE* minimum = nullptr);
  void SetRect(int x, int y, int cx, int cy, const SIZE* minimum = nullptr);
  bool GetPlacement(WINDOWPLACEMENT& placement) const;
  // normal true, or a window shown normally: the placement's normal (restored) rectangle,
  // in workspace coordinates; otherwise where the window is now (minimised or maximised).
  SIZE GetSize(bool normal) const;
  CWindowRect GetRect(bool normal) const;
  POINT GetPosition(bool normal) const;

  // Controls (client coordinates of the dialog), each by handle or by control id.
  bool SetChildPosition(HWND control, const POINT* position);
  bool SetChildPosition(int id, const POINT* position);
  bool SetChildSize(HWND control, const SIZE* size);
  bool SetChildSize(int id, const SIZE* size);
  bool SetChildRect(HWND control, const CWindowRect* rect);
  bool SetChildRect(int id, const CWindowRect* rect);
  POINT GetChildPosition(HWND control) const;
  POINT GetChildPosition(int id) const;
  SIZE GetChildSize(HWND control) const;
  SIZE GetChildSize(int id) const;
  CWindowRect GetChildRect(HWND control) const;
  CWindowRect GetChildRect(int id) const;
  bool MoveChildBy(HWND control, int dx, int dy);
  bool MoveChildBy(int id, int dx, int dy);
  bool ShowChild(HWND control, bool show);  // SW_SHOWNA or SW_HIDE
  bool ShowChild(int id, bool show);
  // Posts WM_NEXTDLGCTL: the dialog moves the focus after the current message.
  bool FocusChild(HWND control);
  bool FocusChild(int id);
  // The text's extent in the control's font plus 4 each way; (-1, -1) without a font.
  SIZE MeasureChildText(HWND control, const std::wstring& text) const;
  SIZE MeasureChildText(int id, const std::wstring& text) const;
  // The whole window text, read with a first buffer of size characters that doubles
  // while the text may have been cut. False when reading failed.
  bool GetChildText(HWND control, std::wstring& text, int size) const;
  bool GetChildText(int id, std::wstring& text, int size) const;

  CDialogWindow(const CDialogWindow&) = delete;
  CDialogWindow& operator=(const CDialogWindow&) = delete;

protected:
  // Hooks, called by the dialog procedure: at WM_INITDIALOG before the initialise event;
  // at WM_SIZE and WM_SIZING (true = handled, no message signal); after SetSize/SetRect.
  virtual void OnInitDialog();
  virtual bool OnSize(UINT sizeType);
  virtual void OnSizeChanged(const SIZE& size);
  virtual bool OnSizing(RECT* rect, UINT edge);

  void FireTerminate();
  void PaintSizeGrip();

private:
  // The size grip's client rectangle and region for the current client area.
  bool GetGrip(RECT& rect, CHandle<CRGNHandleTraits>& region) const;
  bool IsOnSizeGrip(LPARAM screenPoint) const;
  // Handles one message for a registered dialog (step 4 of the dialog procedure).
  void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled, LRESULT& result);
  // One handler per message that has one; true when the message is handled.
  bool HandleNcHitTest(LPARAM lParam, bool& handled, LRESULT& result);
  bool HandleCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool HandleNotify(LPARAM lParam, LRESULT& result);
  void HandleInitDialog(bool& handled, LRESULT& result);

  CDialogWindowParams m_Params;
  int m_State;
  bool m_Destroying;
  bool m_TerminateFired;
  bool m_FiringTerminate;  // the terminate handlers are running
  int m_ExitCode;
  bool m_HasTitle;
  HACCEL m_hAccelerators;
  HWND m_hWnd;
  RECT m_GripRect;
};
