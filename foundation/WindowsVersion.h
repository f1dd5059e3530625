// The Windows version, classified once by a static initialiser.
#pragma once

#include <windows.h>

#include <cstdint>

// Version codes: 0 Windows 95, 1 95 OSR2, 2 98, 3 98 SE, 4 Me, 5 NT 3.x, 6 NT 4.0, 7 2000,
// 8 XP, 9 Server 2003 / XP x64, 10 Vista, 11 Windows 7, 12 newer or unknown.
struct WindowsVersion {
  BOOL isNT;     // platform id VER_PLATFORM_WIN32_NT
  int32_t code;  // 0 to 12 as above
};

// The classification of what GetVersionExW reports; unknown when that call fails.
WindowsVersion GetWindowsVersion();
// The classification of one version record.
WindowsVersion ClassifyWindowsVersion(const OSVERSIONINFOW& info);

// Filled before the entry function runs, from the system alone.
extern const WindowsVersion g_WindowsVersion;
