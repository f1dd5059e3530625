#include "engine/PreparedCall.h"

#include "engine/Function.h"

namespace NQuorvel {

struct CPreparedCall::CKept {
  CFunction* function;  // owned
  uint64_t generation;  // of the registry it was set up against
  bool running;
};

void CPreparedCall::Drop() {
  if (!m_pKept) return;
  delete m_pKept->function;
  delete m_pKept;
  m_pKept = nullptr;
}

CFunction* CPreparedCall::Acquire(uint64_t generation) {
  if (!m_pKept || m_pKept->running || m_pKept->generation != generation) return nullptr;
  m_pKept->running = true;
  return m_pKept->function;
}

bool CPreparedCall::Keep(CFunction* function, uint64_t generation) {
  if (!m_pKept) {
    m_pKept = new CKept{function, generation, true};
    return true;
  }
  if (m_pKept->running) return false;
  delete m_pKept->function;
  m_pKept->function = function;
  m_pKept->generation = generation;
  m_pKept->running = true;
  return true;
}

void CPreparedCall::Release(const CFunction* function) {
  if (m_pKept && m_pKept->function == function) m_pKept->running = false;
}

}  // namespace NQuorvel
