// Console helper for the code-page suites: prints the ANSI code page, the thread's ANSI code
// page and the OEM code page the programs of the prefix run under, as "ACP THREADACP OEMCP".
#include <windows.h>

#include <cstdio>

int main() {
  CPINFOEXW thread;
  const UINT threadCodePage = GetCPInfoExW(CP_THREAD_ACP, 0, &thread) ? thread.CodePage : 0;
  std::printf("%u %u %u\n", GetACP(), threadCodePage, GetOEMCP());
  return 0;
}
