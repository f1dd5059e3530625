// Runs one of the test probes (programs beside the test program that end in a report) and
// gives its exit code and its record file.
#pragma once

#include <windows.h>

#include <string>

#include "tests/common/TempFolder.h"

struct ProbeResult {
  DWORD exitCode;  // -1 when the probe could not be started or did not end within a minute
  std::string output;
};

// Runs "PROBE OUTFILE MODE", OUTFILE being MODE.txt in the folder.
inline ProbeResult RunProbe(const wchar_t* probeName, const TempFolder& folder,
                            const wchar_t* mode) {
  wchar_t exe[MAX_PATH + 1] = L"";
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring probe(exe);
  probe = probe.substr(0, probe.rfind(L'\\')) + L"\\" + probeName;
  std::wstring out = folder.Path(std::wstring(mode) + L".txt");
  std::wstring commandLine = L"\"" + probe + L"\" \"" + out + L"\" " + mode;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ProbeResult result = {DWORD(-1), ""};
  if (!CreateProcessW(probe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return result;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &result.exitCode);
  else TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.output = folder.Read(std::wstring(mode) + L".txt");
  return result;
}
