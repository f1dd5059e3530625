/*
 * Looks up two UxTheme functions by name at run time and forwards calls to them through one shared
 * object. Only UxThemeIsAppThemed triggers the binding. UxThemeEnableDialogTexture uses what is
 * already bound, so it must be called after the other and returns E_NOTIMPL before that.
 */
#include "dialogs/ThemeBinding.h"

#include "foundation/DLLLoader.h"

namespace {

typedef BOOL(WINAPI* IsAppThemedFunction)();
typedef HRESULT(WINAPI* EnableThemeDialogTextureFunction)(HWND, DWORD);

// The process-wide binding, filled at the first use.
class CThemeBinding {
public:
  CThemeBinding() : bound(false), isAppThemed(nullptr), enableDialogTexture(nullptr) {}
  virtual ~CThemeBinding() {}

  void Bind() {
    if (bound) return;
    // Set before the load, so that a failed attempt counts as well.
    bound = true;
    if (!library.Load(L"UxTheme.dll")) return;
    isAppThemed = reinterpret_cast<IsAppThemedFunction>(
        reinterpret_cast<void (*)()>(library.GetProc("IsAppThemed")));
    enableDialogTexture = reinterpret_cast<EnableThemeDialogTextureFunction>(
        reinterpret_cast<void (*)()>(library.GetProc("EnableThemeDialogTexture")));
  }

  CDLLLoader library;
  bool bound;
  IsAppThemedFunction isAppThemed;
  EnableThemeDialogTextureFunction enableDialogTexture;
};

CThemeBinding g_ThemeBinding;

}  // namespace

bool UxThemeIsAppThemed() {
  g_ThemeBinding.Bind();
  // The pointer stays null when the library did not load, so it is tested before the call.
  return g_ThemeBinding.isAppThemed && g_ThemeBinding.isAppThemed() != FALSE;
}

HRESULT UxThemeEnableDialogTexture(HWND window, DWORD flags) {
  if (!g_ThemeBinding.enableDialogTexture) return E_NOTIMPL;
  return g_ThemeBinding.enableDialogTexture(window, flags);
}
