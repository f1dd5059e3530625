/*
 * Routes a window's messages through a set of handler objects ahead of its previous procedure. The
 * controller keeps one entry per subclassed window, with the previous procedure and the handlers.
 * WindowProc wraps a message in a CMessage and offers it to them until one sets handled; if none
 * does, the previous procedure gets it. CSubclassedWindow remembers its own windows, so that its
 * destructor can take it out of the registry.
 */
#include "dialogs/Subclass.h"

#include "dialogs/EscapedException.h"

CMessage::CMessage(HWND h, UINT m, WPARAM w, LPARAM l, WNDPROC previousProc)
    : hwnd(h),
      msg(m),
      wParam(w),
      lParam(l),
      result(0),
      handled(false),
      previous(previousProc),
      defaultDone(false),
      defaultResult(0) {}

CMessage::~CMessage() {}

LRESULT CMessage::CallDefault() {
  if (!defaultDone) {
    // A handler may call this to run the previous procedure early; the call at the end of
    // WindowProc then gets the stored result instead of running it twice.
    defaultDone = true;
    defaultResult = previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam) : 0;
  }
  return defaultResult;
}

CSubclassController* CSubclassController::s_pInstance = nullptr;

// The one registry of the process, built before the entry function.
static CSubclassController g_SubclassController;

CSubclassController::CSubclassController() { s_pInstance = this; }

CSubclassController::~CSubclassController() {
  for (std::map<HWND, CSubclassEntry*>::iterator it = m_Registry.begin(); it != m_Registry.end();
       ++it)
    delete it->second;
  m_Registry.clear();
  // From here on Add, Remove and IsSubclassed do nothing, so handlers destroyed later can still
  // unsubclass.
  if (s_pInstance == this) s_pInstance = nullptr;
}

bool CSubclassController::Add(HWND hwnd, CSubclassedWindow* handler) {
  if (!s_pInstance || !handler) return false;
  std::map<HWND, CSubclassEntry*>& registry = s_pInstance->m_Registry;
  std::map<HWND, CSubclassEntry*>::iterator it = registry.find(hwnd);
  // The procedure is swapped once per window: a second swap would return WindowProc itself as the
  // previous one, and CallDefault would call it without end.
  if (it == registry.end()) {
    CSubclassEntry* entry = new CSubclassEntry(hwnd);
    entry->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
    if (!entry->previous) {
      delete entry;
      return false;
    }
    it = registry.insert(std::make_pair(hwnd, entry)).first;
  }
  it->second->handlers.insert(handler);
  return true;
}

void CSubclassController::Remove(HWND hwnd, CSubclassedWindow* handler) {
  if (!s_pInstance) return;
  std::map<HWND, CSubclassEntry*>& registry = s_pInstance->m_Registry;
  std::map<HWND, CSubclassEntry*>::iterator it = registry.find(hwnd);
  if (it == registry.end()) return;
  CSubclassEntry* entry = it->second;
  entry->handlers.erase(handler);
  if (!entry->handlers.empty()) return;
  // The procedure goes back before the entry is erased, since WindowProc answers 0 for a window
  // without an entry.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry->previous));
  registry.erase(it);
  delete entry;
}

bool CSubclassController::IsSubclassed(HWND hwnd) {
  return s_pInstance && s_pInstance->m_Registry.count(hwnd) != 0;
}

// What a handler throws is kept (EscapedException.h); once one is kept, the window's previous
// procedure alone handles its messages.
LRESULT CALLBACK CSubclassController::WindowProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                 LPARAM lParam) try {
  if (!s_pInstance) return 0;
  std::map<HWND, CSubclassEntry*>& registry = s_pInstance->m_Registry;
  std::map<HWND, CSubclassEntry*>::iterator it = registry.find(hwnd);
  if (it == registry.end()) return 0;
  // The message holds its own copy of the previous procedure, so CallDefault works even after a
  // handler's Remove deleted the entry.
  CMessage message(hwnd, msg, wParam, lParam, it->second->previous);
  // The next handler is looked up afresh after each call, so a handler may unregister
  // itself (even as the window's last one) while it handles the message.
  CSubclassedWindow* handler = it->second->handlers.empty() || HasEscapedException()
                                   ? nullptr
                                   : *it->second->handlers.begin();
  while (handler) {
    handler->OnMessage(message);
    if (message.handled) break;
    it = registry.find(hwnd);
    if (it == registry.end()) break;
    // Handlers run in the set's pointer order, not in order of registration. The search needs only
    // the pointer's value, so a handler that removed itself still marks the place: in a set A, B,
    // C, if B leaves during its call, C is next.
    std::set<CSubclassedWindow*>::iterator next = it->second->handlers.upper_bound(handler);
    handler = next == it->second->handlers.end() ? nullptr : *next;
  }
  if (message.handled) return message.result;
  return message.CallDefault();
} catch (...) {
  KeepEscapedException();
  return 0;
}

CSubclassedWindow::CSubclassedWindow() {}

CSubclassedWindow::~CSubclassedWindow() { UnsubclassAll(); }

bool CSubclassedWindow::Subclass(HWND hwnd) {
  if (!CSubclassController::Add(hwnd, this)) return false;
  m_Windows.insert(hwnd);
  return true;
}

bool CSubclassedWindow::Unsubclass(HWND hwnd) {
  CSubclassController::Remove(hwnd, this);
  return m_Windows.erase(hwnd) != 0;
}

void CSubclassedWindow::UnsubclassAll() {
  // Remove changes the controller's registry only, so m_Windows can be walked meanwhile.
  for (std::set<HWND>::iterator it = m_Windows.begin(); it != m_Windows.end(); ++it)
    CSubclassController::Remove(*it, this);
  m_Windows.clear();
}
