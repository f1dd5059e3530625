/*
 * Looks a resource up by id and type in a primary module and, if that yields nothing usable, in an
 * optional fallback. Module handles are only borrowed, and a process-wide current object, made on
 * demand or set by a caller, serves code that has none of its own.
 */
#include "foundation/ResourceModule.h"

namespace {

// A null name gives the handle of the process's executable, even when the calling code sits in a
// DLL.
HMODULE ResolveModule(HMODULE module) { return module ? module : GetModuleHandleW(nullptr); }

bool LoadFromModule(HMODULE module, WORD id, LPCWSTR type, CHandle<CResHandleTraits>& res,
                    DWORD& size, const void*& data) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return false;
  HGLOBAL loaded = ::LoadResource(module, found);
  if (!loaded) return false;
  // Attached before the remaining checks, so res may hold a handle even when the result is false.
  res.Attach(loaded);
  const void* locked = LockResource(loaded);
  if (!locked) return false;
  DWORD bytes = SizeofResource(module, found);
  // An empty resource counts as not found, which lets the fallback supply it.
  if (bytes == 0) return false;
  data = locked;
  size = bytes;
  return true;
}

// Made on first use, so static initialisers of other files may load texts too; never
// freed, since texts may be loaded until the process ends.
CResourceModule* g_pCurrentResourceModule = nullptr;

}  // namespace

CResourceModule::CResourceModule() : m_hModule(ResolveModule(nullptr)), m_hFallback(nullptr) {}

CResourceModule::CResourceModule(HMODULE module)
    : m_hModule(ResolveModule(module)), m_hFallback(nullptr) {}

CResourceModule::CResourceModule(HMODULE module, HMODULE fallback)
    : m_hModule(ResolveModule(module)), m_hFallback(ResolveModule(fallback)) {}

CResourceModule::~CResourceModule() {}

void CResourceModule::SetModule(HMODULE module) { m_hModule = ResolveModule(module); }

void CResourceModule::SetFallbackModule(HMODULE fallback) { m_hFallback = fallback; }

bool CResourceModule::LoadResource(WORD id, LPCWSTR type, CHandle<CResHandleTraits>& res,
                                   DWORD& size, const void*& data) const {
  if (LoadFromModule(m_hModule, id, type, res, size, data)) return true;
  return m_hFallback && LoadFromModule(m_hFallback, id, type, res, size, data);
}

CResourceModule& GetCurrentResourceModule() {
  if (!g_pCurrentResourceModule) g_pCurrentResourceModule = new CResourceModule();
  return *g_pCurrentResourceModule;
}

// After nullptr, the next GetCurrentResourceModule makes a new default object.
void SetCurrentResourceModule(CResourceModule* module) { g_pCurrentResourceModule = module; }
