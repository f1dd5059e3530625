/*
 * Gives the windows a single interface to the user settings, the settings file and the language
 * modules, and passes each call on to the process-wide objects. The global pointers are checked at
 * every call, so the entry can be used before those objects exist. GetShellSettings chooses
 * between this entry and a replacement each time it is called.
 */
#include "app/ShellSettings.h"

// The windows reach the settings objects and the language modules only through this file.
#include "app/LanguageModules.h"
#include "app/Settings.h"
#include "app/UserSettings.h"

namespace {

// Forwards to g_UserSettings, g_Settings and g_LanguageModules. Before the entry function
// has built the settings objects (and after they are gone) it answers their defaults.
class CProgramShellSettings : public IShellSettings {
public:
  virtual ~CProgramShellSettings() {}
  POINT GetDialogPosition(int slot) override {
    if (!g_UserSettings) return POINT{kNoStoredPosition, kNoStoredPosition};
    return g_UserSettings->GetDialogPosition(slot);
  }
  void SetDialogPosition(int slot, POINT position) override {
    if (g_UserSettings) g_UserSettings->SetDialogPosition(slot, position);
  }
  CWindowRect GetDialogRect(int slot) override {
    // Both coordinates carry the marker and the size is zero, so a caller testing x sees an empty
    // slot.
    if (!g_UserSettings) return CWindowRect(kNoStoredPosition, kNoStoredPosition, 0, 0);
    auto stored = g_UserSettings->GetDialogRect(slot);
    return CWindowRect(stored.x, stored.y, stored.cx, stored.cy);
  }
  void SetDialogRect(int slot, const CWindowRect& rect) override {
    if (!g_UserSettings) return;
    // The stored record is read first and only four members are changed, so whatever else it holds
    // is written back as it was.
    auto stored = g_UserSettings->GetDialogRect(slot);
    stored.x = rect.x;
    stored.y = rect.y;
    stored.cx = rect.cx;
    stored.cy = rect.cy;
    g_UserSettings->SetDialogRect(slot, stored);
  }
  std::wstring GetLanguage() override {
    return g_UserSettings ? std::wstring(g_UserSettings->GetLanguage()) : std::wstring();
  }
  void SetLanguage(const std::wstring& code) override {
    if (g_UserSettings) g_UserSettings->SetLanguage(code);
  }
  // Without a settings object there is nothing to write, which counts as success.
  bool Save() override { return g_Settings ? g_Settings->Save() : true; }

  const CLanguageModule* FindModule(const std::wstring& code) override {
    return g_LanguageModules.FindModule(code);
  }
  LanguageModulesByName GetModulesByName(const std::wstring& language) override {
    LanguageModulesByName byName;
    // Copies into the interface's own map type; assignment by key means that of two entries with
    // the same name the later one stays.
    for (const auto& entry : g_LanguageModules.GetModulesByName(language))
      byName[entry.first] = entry.second;
    return byName;
  }
  std::wstring GetDisplayName(const CLanguageModule* module, const std::wstring& language,
                              bool withOwnName) override {
    // The call below takes a reference, so a null module must be answered here, with an empty
    // name.
    if (!module) return std::wstring();
    return g_LanguageModules.GetDisplayName(*module, language.c_str(), withOwnName);
  }
  std::wstring GetModuleCode(const CLanguageModule* module) override {
    return module ? module->code : std::wstring();
  }
};

// Holds no data of its own; its answers come from the globals at the time of the call.
CProgramShellSettings g_ProgramShellSettings;
IShellSettings* g_pShellSettings = nullptr;  // nullptr: the program's own

}  // namespace

// A reference obtained earlier keeps naming the former entry after SetShellSettings, so callers
// fetch it anew for each piece of work.
IShellSettings& GetShellSettings() {
  return g_pShellSettings ? *g_pShellSettings : g_ProgramShellSettings;
}

void SetShellSettings(IShellSettings* replacement) { g_pShellSettings = replacement; }
