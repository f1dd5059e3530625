// Marks the process when the module's entry point runs.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(L"QUORVEL_LANGTEST_CODE_RAN", L"1");
  return TRUE;
}
