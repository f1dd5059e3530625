/*
 * Owns a call's single function object: storing a new one deletes its predecessor.
 */
#include "engine/PreparedCall.h"

#include "engine/Function.h"

namespace NQuorvel {

void CPreparedCall::Drop() {
  if (!m_pKept) return;
  delete m_pKept->function;
  delete m_pKept;
  m_pKept = nullptr;
}

bool CPreparedCall::Keep(CFunction* function, uint64_t generation) {
  if (!m_pKept) {
    m_pKept = new CKept{function, generation, true};
    return true;
  }
  // Replacing would delete an object still executing further up the stack, as in recursion.
  if (m_pKept->running) return false;
  delete m_pKept->function;
  m_pKept->function = function;
  m_pKept->generation = generation;
  m_pKept->running = true;
  return true;
}

}  // namespace NQuorvel
