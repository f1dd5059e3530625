// Wine's checking heap without the program: one thread enumerates the windows (as the fuzz
// program's box presser does) while the main thread validates the process heap. Run as a
// program with heap tail and free checking set (Image File Execution Options GlobalFlag 0x30)
// and WINEDEBUG=warn+heap, Wine 8.0 reports "free block overwritten" in the process heap
// within some ten thousand rounds, the bytes found being the fill of a fresh block (0x55); with
// "one" (both steps on one thread) it never does. Not built by the project:
//   x86_64-w64-mingw32-g++-posix -O1 -municode -static ValidateWhileEnumerating.cpp -o v_heap.exe
//   v_heap.exe [one] [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

BOOL CALLBACK Look(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return TRUE;
}

DWORD WINAPI Enumerate(LPVOID) {
  for (;;) EnumWindows(Look, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool oneThread = argc > 1 && wcscmp(argv[1], L"one") == 0;
  const ULONGLONG end = GetTickCount64() + 1000ull * (argc > 2 ? _wtoi(argv[2]) : 120);
  if (!oneThread) CloseHandle(CreateThread(nullptr, 0, Enumerate, nullptr, 0, nullptr));
  unsigned long long rounds = 0;
  while (GetTickCount64() < end) {
    if (oneThread) EnumWindows(Look, 0);
    ++rounds;
    if (!HeapValidate(GetProcessHeap(), 0, nullptr)) {
      printf("the process heap fails validation after %llu rounds\n", rounds);
      return 1;
    }
  }
  printf("%llu rounds, the process heap valid\n", rounds);
  return 0;
}
