// Script helper: finds a program's top-level window by its caption and pokes it, for the
// screenshot script (scripts/screenshots), which runs it in the program's Wine prefix.
//
//   WindowTool.exe rect CAPTION TIMEOUT_MS     waits until a visible window with exactly that
//                                              caption exists, prints "X Y WIDTH HEIGHT"
//   WindowTool.exe command CAPTION ID          posts WM_COMMAND with the control id to it
//   WindowTool.exe close CAPTION               posts WM_CLOSE to it
//   WindowTool.exe gone CAPTION TIMEOUT_MS     waits until no visible window has that caption
//
// Exit code: 0 done, 1 no such window (or still there) in time, 2 bad arguments.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

namespace {

struct CSearch {
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK FindByCaption(HWND h, LPARAM param) {
  CSearch* search = reinterpret_cast<CSearch*>(param);
  wchar_t caption[512] = {};
  GetWindowTextW(h, caption, 512);
  if (IsWindowVisible(h) && wcscmp(caption, search->caption) == 0) {
    search->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND FindWindowByCaption(const wchar_t* caption) {
  CSearch search = {caption, nullptr};
  EnumWindows(FindByCaption, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls every 50 ms until the window exists (or, with present false, is gone).
HWND WaitFor(const wchar_t* caption, DWORD timeoutMs, bool present) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND h = FindWindowByCaption(caption);
    if ((h != nullptr) == present) return present ? h : HWND(1);
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: WindowTool rect|command|close|gone CAPTION [TIMEOUT_MS|ID]\n");
    return 2;
  }
  std::wstring verb = argv[1];
  const wchar_t* caption = argv[2];
  if (verb == L"rect" && argc == 4) {
    HWND h = WaitFor(caption, DWORD(_wtol(argv[3])), true);
    if (!h) return 1;
    Sleep(300);  // let it finish drawing
    RECT r;
    GetWindowRect(h, &r);
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (verb == L"gone" && argc == 4) return WaitFor(caption, DWORD(_wtol(argv[3])), false) ? 0 : 1;
  HWND h = FindWindowByCaption(caption);
  if (verb == L"command" && argc == 4) {
    if (!h) return 1;
    PostMessageW(h, WM_COMMAND, MAKEWPARAM(_wtol(argv[3]), 0), 0);
    return 0;
  }
  if (verb == L"close" && argc == 3) {
    if (!h) return 1;
    PostMessageW(h, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
