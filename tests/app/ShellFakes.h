// Fakes for the shell's replaceable Windows calls: they record what would have been shown
// or opened and answer as a test says.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/HTMLHelp.h"
#include "app/ShellCalls.h"

struct ShownBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
};

struct ViewerCall {
  HWND caller;
  std::wstring file;  // "(null)" for no file
  UINT command;
};

struct ShellCall {
  HWND owner;
  std::wstring verb, file, parameters, directory;
  INT show;
};

struct ShellFakes {
  static std::vector<ShownBox>& Boxes() {
    static std::vector<ShownBox> v;
    return v;
  }
  static std::vector<ViewerCall>& ViewerCalls() {
    static std::vector<ViewerCall> v;
    return v;
  }
  static std::vector<ShellCall>& ShellCalls() {
    static std::vector<ShellCall> v;
    return v;
  }
  static HWND& ViewerWindow() {
    static HWND h = nullptr;
    return h;
  }  // topic answer
  static bool& ErrorAnswered() {
    static bool b = true;
    return b;
  }  // last-error answer
  static HRESULT& ErrorCode() {
    static HRESULT hr = S_OK;
    return hr;
  }
  static const wchar_t*& ErrorDescription() {
    static const wchar_t* d = nullptr;
    return d;
  }
  static INT_PTR& ShellResult() {
    static INT_PTR r = 33;
    return r;
  }

  static int WINAPI MessageBoxFake(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    Boxes().push_back({owner, text ? text : L"(null)", caption ? caption : L"(null)", type});
    return IDOK;
  }
  static HWND WINAPI HtmlHelpFake(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
  static HINSTANCE WINAPI ShellExecuteFake(HWND owner, LPCWSTR verb, LPCWSTR file,
                                           LPCWSTR parameters, LPCWSTR directory, INT show) {
    ShellCalls().push_back({owner, verb ? verb : L"(null)", file ? file : L"(null)",
                            parameters ? parameters : L"(null)", directory ? directory : L"(null)",
                            show});
    return reinterpret_cast<HINSTANCE>(ShellResult());
  }

  // Puts every fake in place with its default answers.
  static void Install() {
    Boxes().clear();
    ViewerCalls().clear();
    ShellCalls().clear();
    ViewerWindow() = GetDesktopWindow();
    ErrorAnswered() = true;
    ErrorCode() = S_OK;
    ErrorDescription() = nullptr;
    ShellResult() = 33;
    SetMessageBoxFunction(MessageBoxFake);
    SetHtmlHelpFunction(HtmlHelpFake);
    SetShellExecuteFunction(ShellExecuteFake);
  }
};

// The topic command answers the configured window; the last-error command fills the record
// with a description the caller must free.
inline HWND WINAPI ShellFakes::HtmlHelpFake(HWND caller, LPCWSTR file, UINT command,
                                            DWORD_PTR data) {
  ViewerCalls().push_back({caller, file ? file : L"(null)", command});
  if (command == kHHGetLastError) {
    HHLastError* record = reinterpret_cast<HHLastError*>(data);
    if (!ErrorAnswered()) return nullptr;
    record->hr = ErrorCode();
    record->description = ErrorDescription() ? SysAllocString(ErrorDescription()) : nullptr;
    return GetDesktopWindow();
  }
  return ViewerWindow();
}
