#include "app/App.h"

#include <vector>

CApp* g_App = nullptr;

namespace {

ModuleFileNameFunction g_pModuleFileName = nullptr;  // nullptr: GetModuleFileNameW

DWORD CallModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  if (g_pModuleFileName) return g_pModuleFileName(module, buffer, size);
  return GetModuleFileNameW(module, buffer, size);
}

// Longest path GetModuleFileNameW can return (with the "\\?\" prefix).
const DWORD kLongestPath = 32768;

}  // namespace

void SetModuleFileNameFunction(ModuleFileNameFunction function) { g_pModuleFileName = function; }

CApp::CApp(HINSTANCE instance) : m_hInstance(instance ? instance : GetModuleHandleW(nullptr)) {}

CApp::~CApp() {}

std::wstring CApp::GetModulePath() {
  ComputePaths();
  return m_Path;
}

std::wstring CApp::GetModuleDir() {
  ComputePaths();
  return m_Folder;
}

// Done once after a success; a failure leaves the path empty and is retried at the next
// request. A path that fills the buffer may have been cut, so it is asked for again with
// room for the longest path.
void CApp::ComputePaths() {
  if (!m_Path.empty()) return;
  std::vector<wchar_t> buffer(261, L'\0');
  DWORD length = CallModuleFileName(m_hInstance, buffer.data(), 260);
  if (length >= 260) {
    buffer.assign(kLongestPath + 1, L'\0');
    length = CallModuleFileName(m_hInstance, buffer.data(), kLongestPath);
    if (length >= kLongestPath) length = 0;
  }
  m_Path.assign(buffer.data(), length);
  size_t slash = m_Path.rfind(L'\\');
  if (slash != std::wstring::npos) m_Folder = m_Path.substr(0, slash);
}
