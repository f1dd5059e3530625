/*
 * Sends message boxes, shell launches and the HTML Help entry through process-wide pointers that
 * can be swapped at run time. For the first two, a null pointer selects the Windows function. The
 * help entry is looked up in a library on first use and then remembered.
 */
#include "app/ShellCalls.h"

#include <shellapi.h>

namespace {

MessageBoxFunction g_pMessageBox = nullptr;      // nullptr: MessageBoxW
ShellExecuteFunction g_pShellExecute = nullptr;  // nullptr: ShellExecuteW
// A separate flag is needed because nullptr is itself a valid replacement, standing for a missing
// viewer.
bool g_HtmlHelpReplaced = false;
HtmlHelpFunction g_pHtmlHelpReplacement = nullptr;
bool g_HtmlHelpBound = false;
HtmlHelpFunction g_pHtmlHelp = nullptr;  // the run-time binding, once tried

}  // namespace

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  if (g_pMessageBox) return g_pMessageBox(owner, text, caption, type);
  return MessageBoxW(owner, text, caption, type);
}

HINSTANCE CallShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file,
                           const wchar_t* parameters, const wchar_t* directory, INT showCommand) {
  if (g_pShellExecute)
    return g_pShellExecute(owner, verb, file, parameters, directory, showCommand);
  return ShellExecuteW(owner, verb, file, parameters, directory, showCommand);
}

HtmlHelpFunction BindHtmlHelp(const wchar_t* moduleName) {
  HMODULE module = LoadLibraryW(moduleName);
  if (!module) return nullptr;
  FARPROC proc = GetProcAddress(module, "HtmlHelpW");
  if (!proc) {
    // No pointer into the module leaves on this path, so it can be unloaded.
    FreeLibrary(module);
    return nullptr;
  }
  return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void (*)()>(proc));
}

HtmlHelpFunction GetHtmlHelpFunction() {
  if (g_HtmlHelpReplaced) return g_pHtmlHelpReplacement;
  if (!g_HtmlHelpBound) {
    g_pHtmlHelp = BindHtmlHelp(L"hhctrl.ocx");
    // Set after a failed binding too, so a missing viewer costs one load attempt and not one for
    // each call.
    g_HtmlHelpBound = true;
  }
  return g_pHtmlHelp;
}

void SetMessageBoxFunction(MessageBoxFunction function) { g_pMessageBox = function; }

void SetShellExecuteFunction(ShellExecuteFunction function) { g_pShellExecute = function; }

void SetHtmlHelpFunction(HtmlHelpFunction function) {
  g_HtmlHelpReplaced = true;
  g_pHtmlHelpReplacement = function;
}

// The remembered run-time binding is kept, so the next help call needs no second load.
void RestoreShellCalls() {
  g_pMessageBox = nullptr;
  g_pShellExecute = nullptr;
  g_HtmlHelpReplaced = false;
  g_pHtmlHelpReplacement = nullptr;
}
