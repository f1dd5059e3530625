/*
 * Holds at most one module handle; loading, attaching and destruction go through Free, so a module
 * is let go before another is held.
 */
#include "foundation/DLLLoader.h"

CDLLLoader::CDLLLoader() : m_hModule(nullptr) {}

CDLLLoader::CDLLLoader(const wchar_t* fileName) : m_hModule(nullptr) { Load(fileName); }

CDLLLoader::~CDLLLoader() { Free(); }

bool CDLLLoader::Load(const wchar_t* fileName) {
  // A failed load therefore leaves no module, not the previous one.
  Free();
  if (fileName) m_hModule = LoadLibraryW(fileName);
  return m_hModule != nullptr;
}

void CDLLLoader::Attach(HMODULE module) {
  if (module == m_hModule) return;  // freeing it first would leave a dangling handle
  Free();
  m_hModule = module;
}

void CDLLLoader::Free() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

FARPROC CDLLLoader::GetProc(const char* name) const {
  return m_hModule ? GetProcAddress(m_hModule, name) : nullptr;
}

FARPROC CDLLLoader::GetProc(WORD ordinal) const {
  // GetProcAddress takes an ordinal in the low word of the name pointer.
  return m_hModule ? GetProcAddress(m_hModule, MAKEINTRESOURCEA(ordinal)) : nullptr;
}
