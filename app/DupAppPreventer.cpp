/*
 * Tries to open the named mutex first and creates it only when that fails and the caller allows
 * it; without ownership, the other instance's window is searched for by class name.
 */
#include "app/DupAppPreventer.h"

CDupAppPreventer::CDupAppPreventer(const wchar_t* mutexName, const wchar_t* windowClassName,
                                   bool checkNow, bool createWhenMissing)
    : m_pMutexName(mutexName),
      m_pWindowClassName(windowClassName),
      m_hOtherWindow(nullptr),
      m_Owner(false) {
  if (checkNow) Check(createWhenMissing);
}

CDupAppPreventer::~CDupAppPreventer() {}

bool CDupAppPreventer::Check(bool createWhenMissing) {
  // An owner keeps its answer: it holds the mutex open itself, so opening it again would look like
  // another instance.
  if (m_Owner) return m_hOtherWindow != nullptr;
  m_Mutex.Attach(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, m_pMutexName));
  if (!m_Mutex.IsValid() && createWhenMissing) {
    m_Mutex.Attach(CreateMutexW(nullptr, FALSE, m_pMutexName));
    m_Owner = true;
    m_hOtherWindow = nullptr;
  }
  if (!m_Owner) m_hOtherWindow = FindWindowW(m_pWindowClassName, nullptr);
  return m_hOtherWindow != nullptr;
}
