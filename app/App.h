// CApp: which module the program is and where its executable lies.
#pragma once

#include <windows.h>

#include <string>

class CApp {
public:
  explicit CApp(HINSTANCE instance);  // 0 = the program's own module
  virtual ~CApp();

  HINSTANCE GetInstance() const { return m_hInstance; }
  std::wstring GetModulePath();  // the executable's full path; empty while unknown
  std::wstring GetModuleDir();   // its folder, without a trailing backslash

private:
  void ComputePaths();

  HINSTANCE m_hInstance;
  std::wstring m_Path;
  std::wstring m_Folder;
};

// The entry function's application object while it runs; not cleared afterwards.
extern CApp* g_App;

// GetModuleFileNameW, or the entry a test set (nullptr restores it).
typedef DWORD(WINAPI* ModuleFileNameFunction)(HMODULE module, LPWSTR buffer, DWORD size);
void SetModuleFileNameFunction(ModuleFileNameFunction function);
