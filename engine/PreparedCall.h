// CPreparedCall: the function object a call part keeps from its first evaluation on, set up
// once (its function resolved, its arguments bound to their slots) and executed again at
// every later evaluation while the user-function registry stays as it was then. A call that
// is reached again while its kept object runs (recursion through a user function), or whose
// registry changed, is set up afresh, so every evaluation sees what a fresh set-up would.
#pragma once

#include <cstdint>

namespace NQuorvel {

class CFunction;

class CPreparedCall {
public:
  CPreparedCall() : m_pKept(nullptr) {}
  ~CPreparedCall() { Drop(); }
  // A kept object belongs to one call part: copies of a part start without one.
  CPreparedCall(const CPreparedCall&) : m_pKept(nullptr) {}
  CPreparedCall& operator=(const CPreparedCall&) {
    Drop();
    return *this;
  }

  // The kept object, marked running, when it was set up against this registry generation
  // and is not running; null otherwise.
  CFunction* Acquire(uint64_t generation) {
    if (!m_pKept || m_pKept->running || m_pKept->generation != generation) return nullptr;
    m_pKept->running = true;
    return m_pKept->function;
  }
  // Keeps a newly set-up object, marked running, in place of the one kept before; false
  // (the caller keeps ownership) while the kept one runs.
  bool Keep(CFunction* function, uint64_t generation);
  // Ends the run of an object that Acquire or Keep handed out.
  void Release(const CFunction* function) {
    if (m_pKept && m_pKept->function == function) m_pKept->running = false;
  }

private:
  struct CKept {
    CFunction* function;  // owned
    uint64_t generation;  // of the registry it was set up against
    bool running;
  };
  void Drop();

  CKept* m_pKept;  // owned; null until the first evaluation
};

}  // namespace NQuorvel
