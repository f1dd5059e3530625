// Window subclassing shared by any number of handlers: while at least one CSubclassedWindow
// is registered for a window, the process-wide CSubclassController puts its own window
// procedure in place, offers each message to the handlers in ascending address order as a
// CMessage, and calls the window's previous procedure when none of them handled it.
#pragma once

#include <windows.h>

#include <map>
#include <set>

// One message on its way through the handlers of a subclassed window.
class CMessage {
public:
  CMessage(HWND h, UINT m, WPARAM w, LPARAM l, WNDPROC previousProc);
  virtual ~CMessage();

  // The previous procedure's answer; it runs at the first call only.
  LRESULT CallDefault();

  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;  // returned when a handler set handled
  bool handled;
  WNDPROC previous;
  bool defaultDone;
  LRESULT defaultResult;
};

class CSubclassedWindow;

// The registry's record of one subclassed window.
class CSubclassEntry {
public:
  CSubclassEntry(HWND h) : hwnd(h), previous(nullptr) {}
  virtual ~CSubclassEntry() {}
  HWND hwnd;
  WNDPROC previous;
  std::set<CSubclassedWindow*> handlers;  // not owned
};

class CSubclassController {
public:
  CSubclassController();
  // Frees the entries without restoring any window procedure (the process is ending).
  virtual ~CSubclassController();

  // Registers a handler for a window, subclassing it with the first handler; false when
  // the window procedure could not be replaced (nothing is registered).
  static bool Add(HWND hwnd, CSubclassedWindow* handler);
  // Unregisters it; the last handler's removal puts the previous procedure back.
  static void Remove(HWND hwnd, CSubclassedWindow* handler);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Whether the window has an entry (the shared procedure is in place).
  static bool IsSubclassed(HWND hwnd);

  CSubclassController(const CSubclassController&) = delete;
  CSubclassController& operator=(const CSubclassController&) = delete;

private:
  static CSubclassController* s_pInstance;  // 0 before construction and after destruction
  std::map<HWND, CSubclassEntry*> m_Registry;
};

class CSubclassedWindow {
public:
  CSubclassedWindow();
  virtual ~CSubclassedWindow();  // UnsubclassAll

  // A handler that takes the message sets handled and result.
  virtual void OnMessage(CMessage& message) = 0;

  bool Subclass(HWND hwnd);
  bool Unsubclass(HWND hwnd);  // whether the window was one of this object's
  void UnsubclassAll();
  bool IsSubclassing(HWND hwnd) const { return m_Windows.count(hwnd) != 0; }

  CSubclassedWindow(const CSubclassedWindow&) = delete;
  CSubclassedWindow& operator=(const CSubclassedWindow&) = delete;

private:
  std::set<HWND> m_Windows;
};
