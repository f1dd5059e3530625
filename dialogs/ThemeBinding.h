// Optional binding to the visual-styles library, loaded at the first use so the program
// also runs where the library or its functions are missing. Never retried.
#pragma once

#include <windows.h>

// Whether visual styles are in use; false when the library is not there.
bool UxThemeIsAppThemed();
// The library's EnableThemeDialogTexture; E_NOTIMPL when it is not bound.
HRESULT UxThemeEnableDialogTexture(HWND window, DWORD flags);
