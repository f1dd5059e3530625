/*
 * Builds a table of language modules by code and switches the program's resources to the chosen
 * one. Load empties the table, then adds the program and the matching libraries through AddModule,
 * which reads code and language names from the module's own strings. LoadLanguageModules runs
 * this, reports failures, settles the language and looks it up with FindModule. The table owns its
 * records and, through them, the libraries, so record pointers and library handles taken from it
 * last only until Clear or the next Load.
 */
#include "app/LanguageModules.h"

#include "app/ShellCalls.h"
#include "app/StartUp.h"
#include "app/UserSettings.h"
#include "foundation/CaseFold.h"
#include "foundation/FileFinder.h"
#include "foundation/Text.h"

namespace {

// A language library only lends its resources: it is mapped as an image for resource use
// and none of its code runs. Systems without image-resource mapping take the data-file form.
HMODULE LoadResourceLibrary(const std::wstring& path) {
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // Only this error leads to the second attempt; after any other, such as a missing file, the
  // caller gets a null handle.
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return module;
}

// The text of the id from this module alone; empty when it has none.
std::wstring ModuleText(HMODULE module, UINT id) {
  return CText(id, CResourceModule(module), L"").GetString();
}

}  // namespace

CLanguageModules::CLanguageModules() : m_App(nullptr) {}

CLanguageModules::~CLanguageModules() { Clear(); }

void CLanguageModules::Clear() {
  for (auto& entry : m_Modules) delete entry.second;
  m_Modules.clear();
}

CLanguageModulesResult CLanguageModules::Load(const std::wstring& folder,
                                              const std::wstring& pattern, UINT codeId,
                                              UINT namesId) {
  Clear();
  CLanguageModulesResult result = {false, 0, std::vector<std::wstring>()};
  // The program goes in first, so a library with the same code cannot replace it. Without a code
  // it is listed as failed and loading goes on.
  if (!AddModule(false, L"", codeId, namesId)) result.failed.push_back(m_App.GetModulePath());
  CFileFinder finder;
  result.ok = finder.Find(folder.c_str(), pattern.c_str());
  if (!result.ok) {
    result.error = GetLastError();
    return result;
  }
  for (const std::wstring& path : finder.GetFiles())
    if (!AddModule(true, path, codeId, namesId)) result.failed.push_back(path);
  return result;
}

bool CLanguageModules::AddModule(bool load, const std::wstring& path, UINT codeId, UINT namesId) {
  CLanguageModule* record = new CLanguageModule();
  record->path = path;
  if (load) {
    record->loader.Attach(LoadResourceLibrary(path));
    if (!record->loader.GetHandle()) {
      delete record;
      return false;
    }
    record->module = record->loader.GetHandle();
  } else {
    record->module = m_App.GetInstance();
  }
  record->code = ToUpperCopy(ModuleText(record->module, codeId));
  ReadLanguageNames(*record, record->module, namesId);
  if (record->code.empty()) {
    delete record;  // frees a library
    return false;
  }
  if (!m_Modules.emplace(record->code, record).second) delete record;  // the first one stays
  return true;
}

void CLanguageModules::ReadLanguageNames(CLanguageModule& record, HMODULE module, UINT namesId) {
  const std::wstring text = L"~" + ModuleText(module, namesId);
  // For "EN:English~DE:Englisch" the first pass takes "EN" at 1 and the name from 4 up to the "~"
  // at 11, then moves p to 12. An empty string leaves just the leading "~" and gives no pass.
  size_t p = 1;
  // Each pair starts after a "~": two characters of code, one separator, then the name up
  // to the next "~". A rest too short for code and separator ends the list.
  while (p + 3 <= text.size()) {
    std::wstring code = text.substr(p, 2);
    size_t tilde = text.find(L'~', p + 3);
    std::wstring name =
        text.substr(p + 3, tilde == std::wstring::npos ? std::wstring::npos : tilde - (p + 3));
    record.names.emplace(std::move(code), std::move(name));
    // The last pair has to leave here: npos + 1 would wrap to 0 and start the loop over.
    if (tilde == std::wstring::npos) break;
    p = tilde + 1;
  }
}

CLanguageModule* CLanguageModules::FindModule(const std::wstring& code) const {
  auto found = m_Modules.find(ToUpperCopy(code));
  return found == m_Modules.end() ? nullptr : found->second;
}

std::wstring CLanguageModules::GetDisplayName(const CLanguageModule& record,
                                              const wchar_t* language, bool withOwnName) const {
  const std::wstring shownIn(language ? language : L"");
  std::wstring name;
  // A null language becomes an empty code, which matches nothing because the stored codes have two
  // characters.
  auto found = record.names.find(ToUpperCopy(shownIn));
  if (found != record.names.end()) name = found->second;
  // A module DE shown in EN gives "German (Deutsch)", or just "Deutsch" when it has no name in EN;
  // shown in DE it gives "Deutsch" without brackets.
  if (withOwnName &&
      !EqualsFoldedAZ(record.code.data(), record.code.size(), shownIn.data(), shownIn.size())) {
    auto own = record.names.find(record.code);
    if (own != record.names.end())
      name = name.empty() ? own->second : name + L" (" + own->second + L")";
  }
  if (name.empty()) name = L"<unknown>";
  return name;
}

std::map<std::wstring, CLanguageModule*> CLanguageModules::GetModulesByName(
    const std::wstring& language) const {
  std::map<std::wstring, CLanguageModule*> byName;
  // Modules are visited by code, so of two that both come out as "<unknown>" the one with the
  // lower code is kept.
  for (const auto& entry : m_Modules)
    byName.emplace(GetDisplayName(*entry.second, language.c_str(), false), entry.second);
  return byName;
}

void LoadLanguageModules() {
  const std::wstring folder = g_App ? g_App->GetModuleDir() : CApp(nullptr).GetModuleDir();
  CLanguageModulesResult result = g_LanguageModules.Load(folder, L"Quorvel_*.dll", 40022, 40023);

  // A failed search can still leave the program's own path in the failed list, so both parts may
  // appear in the one box.
  if (!result.ok || !result.failed.empty()) {
    std::wstring error;
    if (!result.ok) {
      CText t(40048, L"");
      t.ReplaceWithSystemError(L"[ERROR]", result.error, CText(40028, L"").GetText(), true);
      error += L"\n\n" + t.GetString();
    }
    if (!result.failed.empty()) {
      std::wstring modules;
      for (const std::wstring& path : result.failed) modules += L"\n- \"" + path + L"\"";
      CText t(40046, L"");
      t.Replace(L"[MODULES]", modules, true);
      error += L"\n\n" + t.GetString();
    }
    CText text(40047, L"");
    text.Replace(L"[ERROR]", error, true);
    ShowMessageBox(nullptr, text.GetText(), CText(40049, L"").GetText(),
                   MB_ICONEXCLAMATION | MB_OK);
  }

  std::wstring language = g_UserSettings ? ToUpperCopy(g_UserSettings->GetLanguage()) : L"";
  if (language.empty()) {
    if (g_InstallSettings) language = g_InstallSettings->GetLanguage();
    if (language.empty()) language = L"EN";
    if (g_UserSettings) g_UserSettings->SetLanguage(language);
  }

  CLanguageModule* chosen = g_LanguageModules.FindModule(language);
  if (!chosen) {
    CText text(40044, L"");
    text.Replace(L"[ABBREVIATION]", language, true);
    ShowMessageBox(nullptr, text.GetText(), CText(40045, L"").GetText(),
                   MB_ICONEXCLAMATION | MB_OK);
    // The language in the user settings is left as it was; the English module serves for this run
    // only.
    chosen = g_LanguageModules.FindModule(L"EN");
  }
  if (chosen) g_ResourceModule.SetModule(chosen->module);
}
