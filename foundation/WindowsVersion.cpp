/*
 * Turns the system's version record into one small code, computed once into g_WindowsVersion
 * during static initialisation. GetWindowsVersion asks the system and hands the record to
 * ClassifyWindowsVersion, which works on its argument alone and so can be tried with made-up
 * records.
 */
#include "foundation/WindowsVersion.h"

// Depends on no other static object, so it may be built in any order.
const WindowsVersion g_WindowsVersion = GetWindowsVersion();

WindowsVersion ClassifyWindowsVersion(const OSVERSIONINFOW& info) {
  // Starts at 12, so an NT version that no branch below matches, such as major 10, stays "newer or
  // unknown".
  WindowsVersion version = {info.dwPlatformId == VER_PLATFORM_WIN32_NT, 12};
  const DWORD major = info.dwMajorVersion;
  const DWORD minor = info.dwMinorVersion;
  if (!version.isNT) {
    // The Windows 95 family; the service-pack text's second character tells the releases.
    const wchar_t release = info.szCSDVersion[0] ? info.szCSDVersion[1] : L'\0';
    if (major < 4) version.code = 0;
    else if (major > 4) version.code = 12;
    else if (minor == 0) version.code = (release == L'B' || release == L'C') ? 1 : 0;
    else if (minor == 10) version.code = release == L'A' ? 3 : 2;
    else if (minor == 90) version.code = 4;
    else version.code = 0;
  } else if (major <= 3) {
    version.code = 5;
  } else if (major == 4) {
    version.code = 6;
  } else if (major == 5) {
    version.code = minor == 0 ? 7 : minor == 1 ? 8 : minor == 2 ? 9 : 12;
  } else if (major == 6) {
    // Minor 2 and above share code 12 with unknown systems.
    version.code = minor == 0 ? 10 : minor == 1 ? 11 : 12;
  }
  return version;
}

WindowsVersion GetWindowsVersion() {
  OSVERSIONINFOW info;
  ZeroMemory(&info, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);  // 276 bytes
  if (!GetVersionExW(&info)) {
    WindowsVersion unknown = {FALSE, 12};
    return unknown;
  }
  return ClassifyWindowsVersion(info);
}
