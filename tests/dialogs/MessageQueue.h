// The thread's message queue in window tests: shared by the dialog and the program's tests.
#pragma once

#include <windows.h>

namespace message_queue_test {

// Takes a pending WM_QUIT from the thread's queue, giving its exit code.
inline bool TakeQuitMessage(int* exitCode = nullptr) {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  if (exitCode) *exitCode = static_cast<int>(msg.wParam);
  return true;
}

// Dispatches what waits in the thread's queue, without blocking.
inline void DrainMessages() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace message_queue_test
