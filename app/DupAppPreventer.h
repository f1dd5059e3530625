// CDupAppPreventer: marks a running instance with a named mutex and finds the window of an
// instance that marked it first. It only marks; it never waits on the mutex.
#pragma once

#include <windows.h>

#include "foundation/Handle.h"

class CDupAppPreventer {
public:
  // The names are the caller's and must outlive the object.
  CDupAppPreventer(const wchar_t* mutexName, const wchar_t* windowClassName, bool checkNow,
                   bool createWhenMissing);
  virtual ~CDupAppPreventer();

  // Opens the mutex, or creates it (becoming its owner) when it is missing and create is
  // set; looks for the other instance's window unless this object owns the mutex. True when
  // another instance's window was found.
  bool Check(bool createWhenMissing);
  bool IsOtherRunning() const { return m_hOtherWindow != nullptr; }
  HWND GetOtherWindow() const { return m_hOtherWindow; }
  bool IsOwner() const { return m_Owner; }

private:
  const wchar_t* m_pMutexName;
  CHandle<CMutexHandleTraits> m_Mutex;
  const wchar_t* m_pWindowClassName;
  HWND m_hOtherWindow;
  bool m_Owner;
};
