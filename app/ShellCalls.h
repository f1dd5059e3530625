// The Windows calls through which the application shell reaches the user and other
// programs: message boxes, the HTML Help viewer and the shell. Each goes through a
// replaceable entry, so tests can watch what would be shown or opened.
#pragma once

#include <windows.h>

typedef int(WINAPI* MessageBoxFunction)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
typedef HWND(WINAPI* HtmlHelpFunction)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
typedef HINSTANCE(WINAPI* ShellExecuteFunction)(HWND owner, LPCWSTR verb, LPCWSTR file,
                                                LPCWSTR parameters, LPCWSTR directory,
                                                INT showCommand);

// MessageBoxW, or the entry a test set.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// ShellExecuteW, or the entry a test set.
HINSTANCE CallShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file,
                           const wchar_t* parameters, const wchar_t* directory, INT showCommand);

// Binds HtmlHelpW from the named module; nullptr when the module or the function is missing.
// A module loaded here stays loaded until the process ends, because the viewer's windows
// outlive every call.
HtmlHelpFunction BindHtmlHelp(const wchar_t* moduleName);

// The viewer entry: the one a test set, else HtmlHelpW of "hhctrl.ocx", bound on first
// use. nullptr when the viewer is missing, so the program also runs without it.
HtmlHelpFunction GetHtmlHelpFunction();

// Replacements for tests. nullptr restores MessageBoxW and ShellExecuteW; for the viewer,
// nullptr stands for a missing viewer. RestoreShellCalls puts all three back.
void SetMessageBoxFunction(MessageBoxFunction function);
void SetShellExecuteFunction(ShellExecuteFunction function);
void SetHtmlHelpFunction(HtmlHelpFunction function);
void RestoreShellCalls();
