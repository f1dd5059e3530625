// The modules that string-table texts and other resources come from: a primary module and
// an optional fallback. The object never loads or frees its modules.
#pragma once

#include <windows.h>

#include "foundation/Handle.h"

class CResourceModule {
public:
  CResourceModule();
  explicit CResourceModule(HMODULE module);           // 0 = the program; no fallback
  CResourceModule(HMODULE module, HMODULE fallback);  // each 0 = the program
  virtual ~CResourceModule();

  void SetModule(HMODULE module);            // 0 = the program
  void SetFallbackModule(HMODULE fallback);  // stored unchanged: 0 = none
  HMODULE GetModule() const { return m_hModule; }
  HMODULE GetFallbackModule() const { return m_hFallback; }
  bool HasFallbackModule() const { return m_hFallback != nullptr; }

  // Finds resource id of the type in the primary module, then in the fallback. On success
  // the loaded handle goes to res, and size and data receive the locked resource; on
  // failure size and data are left unchanged.
  bool LoadResource(WORD id, LPCWSTR type, CHandle<CResHandleTraits>& res, DWORD& size,
                    const void*& data) const;

private:
  HMODULE m_hModule;
  HMODULE m_hFallback;
};

// The process-wide current resource module that CText loads through. Before anyone sets
// it, it is a module for the program itself without fallback.
CResourceModule& GetCurrentResourceModule();
// The caller keeps ownership and keeps the module alive while texts are loaded.
void SetCurrentResourceModule(CResourceModule* module);
