#include "app/DupAppPreventer.h"

CDupAppPreventer::CDupAppPreventer(const wchar_t* mutexName, const wchar_t* windowClassName,
                                   bool checkNow, bool createWhenMissing)
    : m_pMutexName(mutexName), m_pWindowClassName(windowClassName), m_hOtherWindow(NULL),
      m_Owner(false) {
  if (checkNow) Check(createWhenMissing);
}

CDupAppPreventer::~CDupAppPreventer() {}

bool CDupAppPreventer::Check(bool createWhenMissing) {
  if (m_Owner) return m_hOtherWindow != NULL;
  m_Mutex.Attach(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, m_pMutexName));
  if (!m_Mutex.IsValid() && createWhenMissing) {
    m_Mutex.Attach(CreateMutexW(NULL, FALSE, m_pMutexName));
    m_Owner = true;
    m_hOtherWindow = NULL;
  }
  if (!m_Owner) m_hOtherWindow = FindWindowW(m_pWindowClassName, NULL);
  return m_hOtherWindow != NULL;
}
