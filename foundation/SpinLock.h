// CSpinLock: a lock held for a few instructions (the allocator's lists): spins briefly, then
// lets other threads run. Constant-initialised, so a static one works before any constructor.
#pragma once

#include <windows.h>

#include <atomic>

class CSpinLock {
public:
  void Lock() {
    for (unsigned spins = 0; m_Held.exchange(true, std::memory_order_acquire);) {
      if (++spins >= 64) {
        SwitchToThread();
        spins = 0;
      }
    }
  }
  void Unlock() { m_Held.store(false, std::memory_order_release); }

private:
  std::atomic<bool> m_Held{false};
};
