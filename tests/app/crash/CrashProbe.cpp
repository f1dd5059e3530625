// A program that faults on purpose with the unhandled-error report installed. The report's
// box is written to the file named by the first argument (UTF-8: caption, a line feed, the
// text) instead of being shown; the at-exit list then appends a line "at exit".
// Usage: CrashProbe.exe OUTFILE read|divide|overflow
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "app/SEHandler.h"
#include "app/ShellCalls.h"
#include "tests/app/crash/ProbeOutput.h"

namespace {

using probe_output::Append;

int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  Append(std::wstring(caption) + L"\n" + text + L"\ntype " + std::to_wstring(type) +
         (owner ? L" owned" : L" unowned"));
  return IDOK;
}

void AtExit() { Append(L"\nat exit"); }

volatile int* volatile g_Null = nullptr;
volatile int g_Zero = 0;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 3;
  probe_output::File() = argv[1];
  SetMessageBoxFunction(RecordBox);
  CSEHandler::Install(ShowUnhandledExceptionReport);
  atexit(AtExit);
  if (wcscmp(argv[2], L"divide") == 0) return 100 / g_Zero;
  // The code of a stack overflow, raised with stack to spare: the report's own thread runs.
  if (wcscmp(argv[2], L"overflow") == 0) RaiseException(EXCEPTION_STACK_OVERFLOW, 0, 0, nullptr);
  return *g_Null;
}
