// The event classes of the dialog framework and the two policies that combine the bool
// answers of the slots a signal fires: OR (any true) and none (always false). Events are
// local objects of the firing code; handlers may write their result fields.
#pragma once

#include <windows.h>

template <class R>
class CEventTypeBase {
public:
  virtual ~CEventTypeBase() {}
  virtual void AddResult(R result) = 0;
  virtual R GetResult() const = 0;
  virtual void ResetResult() = 0;
};

class CEventTypeBoolOr : public CEventTypeBase<bool> {
public:
  CEventTypeBoolOr() : m_Result(false) {}
  virtual ~CEventTypeBoolOr() {}
  void AddResult(bool result) override { m_Result = m_Result || result; }
  bool GetResult() const override { return m_Result; }
  void ResetResult() override { m_Result = false; }

private:
  bool m_Result;
};

class CEventTypeNoResult : public CEventTypeBase<bool> {
public:
  virtual ~CEventTypeNoResult() {}
  void AddResult(bool) override {}
  bool GetResult() const override { return false; }
  void ResetResult() override {}
};

// A window message that no hook and no more specific signal handled; msgResult is preset
// by the firer and is what the dialog returns when a handler answers true.
class CDialogMessageEvent : public CEventTypeBoolOr {
public:
  CDialogMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT preset)
      : hwnd(h), msg(m), wParam(w), lParam(l), msgResult(preset) {}
  virtual ~CDialogMessageEvent() {}
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT msgResult;
};

// WM_COMMAND: id and code are the low and high words of wParam, lParam the control.
class CDialogCommandEvent : public CEventTypeBoolOr {
public:
  CDialogCommandEvent(HWND h, WPARAM w, LPARAM l)
      : hwnd(h), id(LOWORD(w)), code(HIWORD(w)), lParam(l), msgResult(0) {}
  virtual ~CDialogCommandEvent() {}
  HWND GetControl() const { return reinterpret_cast<HWND>(lParam); }
  HWND hwnd;
  WORD id;
  WORD code;
  LPARAM lParam;
  LRESULT msgResult;
};

// WM_NOTIFY of a common control.
class CDialogCCNotificationEvent : public CEventTypeBoolOr {
public:
  CDialogCCNotificationEvent(HWND h, NMHDR* hdr) : hwnd(h), header(hdr), msgResult(0) {}
  virtual ~CDialogCCNotificationEvent() {}
  HWND hwnd;
  NMHDR* header;
  LRESULT msgResult;
};

// WM_INITDIALOG, after the dialog's OnInitDialog hook.
class CDialogInitializeEvent : public CEventTypeNoResult {
public:
  explicit CDialogInitializeEvent(HWND h) : hwnd(h) {}
  virtual ~CDialogInitializeEvent() {}
  HWND hwnd;
};

// Fired once when a dialog ends; exitCode becomes the dialog's exit code.
class CDialogTerminateEvent : public CEventTypeNoResult {
public:
  explicit CDialogTerminateEvent(HWND h) : hwnd(h), exitCode(0) {}
  virtual ~CDialogTerminateEvent() {}
  HWND hwnd;
  int exitCode;
};

class CTabControl;

// The selected page of a tab control changed; oldIndex is -1 for the first selection.
class CNewTabSelectedEvent : public CEventTypeNoResult {
public:
  CNewTabSelectedEvent(CTabControl* s, int oldI, int newI)
      : sender(s), oldIndex(oldI), newIndex(newI) {}
  virtual ~CNewTabSelectedEvent() {}
  CTabControl* sender;
  int oldIndex;
  int newIndex;
};
