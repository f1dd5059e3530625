// Owner of one loaded module: frees it when destroyed or given another module.
#pragma once

#include <windows.h>

class CDLLLoader {
public:
  CDLLLoader();
  explicit CDLLLoader(const wchar_t* fileName);  // Load
  virtual ~CDLLLoader();

  // Frees the held module, then LoadLibraryW; true when a module was loaded.
  bool Load(const wchar_t* fileName);
  // Frees the held module, then owns the given one (it is freed in turn). Attaching the
  // handle already held changes nothing.
  void Attach(HMODULE module);
  void Free();  // FreeLibrary on the held module, if any
  HMODULE GetHandle() const { return m_hModule; }
  // GetProcAddress; nullptr without a module.
  FARPROC GetProc(const char* name) const;
  FARPROC GetProc(WORD ordinal) const;

  CDLLLoader(const CDLLLoader&) = delete;
  CDLLLoader& operator=(const CDLLLoader&) = delete;

private:
  HMODULE m_hModule;  // nullptr = none
};
