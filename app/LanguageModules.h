// The language modules: resource libraries "Quorvel_*.dll" beside the program that hold its
// string table and dialog templates in another language, and the program itself as the
// module of its own language. Each is known by its upper-cased language code.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "foundation/DLLLoader.h"

struct CLanguageModule {
  std::wstring path;  // empty for the program itself
  std::wstring code;  // string 40022 of the module, upper-cased (A-Z only)
  // Language code, as the module's string 40023 writes it -> this module's language named
  // in that language.
  std::map<std::wstring, std::wstring> names;
  HMODULE module = nullptr;  // a library's own handle, or the program's (not owned)
  CDLLLoader loader;  // owns a library, which is mapped as resources only; empty for the program
};

struct CLanguageModulesResult {
  bool ok;                           // the folder could be searched
  DWORD error;                       // the Windows error of a failed search
  std::vector<std::wstring> failed;  // modules that did not load or have no code, in order
};

class CLanguageModules {
public:
  CLanguageModules();
  virtual ~CLanguageModules();  // frees every library

  // Starts afresh with the program itself, then every library in the folder that matches
  // the pattern, reading each one's code and names from the given string ids.
  CLanguageModulesResult Load(const std::wstring& folder, const std::wstring& pattern, UINT codeId,
                              UINT namesId);
  // Adds the library at path (load) or the program itself. False when the library does not
  // load or has no code; a code already present keeps its first module and still gives true.
  bool AddModule(bool load, const std::wstring& path, UINT codeId, UINT namesId);
  // Fills the record's names from "code:name" pairs joined by "~"; a pair too short to hold
  // a code, a separator and a name is skipped, and a code already present keeps its first name.
  void ReadLanguageNames(CLanguageModule& record, HMODULE module, UINT namesId);

  // The module of the code in any case of A-Z, or nullptr.
  CLanguageModule* FindModule(const std::wstring& code) const;
  // The module's language named in the given language; with withOwnName its own name for
  // itself follows in brackets when the two languages differ; "<unknown>" when it has neither.
  std::wstring GetDisplayName(const CLanguageModule& record, const wchar_t* language,
                              bool withOwnName) const;
  // Display name in the language (without own name) -> module, in code order; a later
  // module whose display name is taken is left out.
  std::map<std::wstring, CLanguageModule*> GetModulesByName(const std::wstring& language) const;
  const std::map<std::wstring, CLanguageModule*>& GetModules() const { return m_Modules; }

  void Clear();  // deletes every record, freeing the libraries

  CLanguageModules(const CLanguageModules&) = delete;
  CLanguageModules& operator=(const CLanguageModules&) = delete;

private:
  std::map<std::wstring, CLanguageModule*> m_Modules;  // owned records by upper-cased code
  CApp m_App;                                          // the program's own module
};

// Built by the start-up file's static initialiser right after the resource module, destroyed
// before it, after the entry function has returned.
extern CLanguageModules g_LanguageModules;

// Loads the modules beside the program, reports the ones that failed, chooses the user's
// language (else the installation's, else "EN"; an empty user language is set to it) and
// makes its module the primary module of g_ResourceModule, the program staying the fallback.
void LoadLanguageModules();
