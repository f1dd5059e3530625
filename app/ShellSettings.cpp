#include "app/ShellSettings.h"

// The windows reach the settings objects and the language modules only through this file.
#if __has_include("app/Settings.h") && __has_include("app/LanguageModules.h")
#define QUORVEL_HAS_SETTINGS_OBJECTS 1
#include "app/LanguageModules.h"
#include "app/Settings.h"
#endif

namespace {

#ifdef QUORVEL_HAS_SETTINGS_OBJECTS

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
    if (!g_UserSettings) return CWindowRect(kNoStoredPosition, kNoStoredPosition, 0, 0);
    auto stored = g_UserSettings->GetDialogRect(slot);
    return CWindowRect(stored.x, stored.y, stored.cx, stored.cy);
  }
  void SetDialogRect(int slot, const CWindowRect& rect) override {
    if (!g_UserSettings) return;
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
  bool Save() override { return g_Settings ? g_Settings->Save() : true; }

  const CLanguageModule* FindModule(const std::wstring& code) override {
    return g_LanguageModules.FindModule(code);
  }
  LanguageModulesByName GetModulesByName(const std::wstring& language) override {
    LanguageModulesByName byName;
    for (const auto& entry : g_LanguageModules.GetModulesByName(language))
      byName[entry.first] = entry.second;
    return byName;
  }
  std::wstring GetDisplayName(const CLanguageModule* module, const std::wstring& language,
                              bool withOwnName) override {
    if (!module) return std::wstring();
    // The record is only read; the cast fits either form of the record parameter.
    CLanguageModule* record = const_cast<CLanguageModule*>(module);
    return g_LanguageModules.GetDisplayName(record, language.c_str(), withOwnName);
  }
  std::wstring GetModuleCode(const CLanguageModule* module) override {
    return module ? module->code : std::wstring();
  }
};

#else

// Until the settings objects are part of the program: the values live in memory for the
// run, nothing is written, and only the program's own language is known.
class CProgramShellSettings : public IShellSettings {
public:
  CProgramShellSettings() {
    for (int slot = 0; slot < kSlots; ++slot)
      m_Rects[slot] = CWindowRect(kNoStoredPosition, kNoStoredPosition, 0, 0);
  }
  virtual ~CProgramShellSettings() {}
  POINT GetDialogPosition(int slot) override {
    if (!IsSlot(slot)) return POINT{kNoStoredPosition, kNoStoredPosition};
    return POINT{m_Rects[slot].x, m_Rects[slot].y};
  }
  void SetDialogPosition(int slot, POINT position) override {
    if (!IsSlot(slot)) return;
    m_Rects[slot].x = position.x;
    m_Rects[slot].y = position.y;
  }
  CWindowRect GetDialogRect(int slot) override {
    return IsSlot(slot) ? m_Rects[slot] : CWindowRect(kNoStoredPosition, kNoStoredPosition, 0, 0);
  }
  void SetDialogRect(int slot, const CWindowRect& rect) override {
    if (IsSlot(slot)) m_Rects[slot] = rect;
  }
  std::wstring GetLanguage() override { return m_Language; }
  void SetLanguage(const std::wstring& code) override { m_Language = code; }
  bool Save() override { return true; }

  const CLanguageModule* FindModule(const std::wstring&) override { return NULL; }
  LanguageModulesByName GetModulesByName(const std::wstring&) override {
    return LanguageModulesByName();
  }
  std::wstring GetDisplayName(const CLanguageModule*, const std::wstring&, bool) override {
    return std::wstring();
  }
  std::wstring GetModuleCode(const CLanguageModule*) override { return std::wstring(); }

private:
  static const int kSlots = 3;
  static bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }
  CWindowRect m_Rects[kSlots];
  std::wstring m_Language;
};

#endif

CProgramShellSettings g_ProgramShellSettings;
IShellSettings* g_pShellSettings = NULL;  // NULL: the program's own

}  // namespace

IShellSettings& GetShellSettings() {
  return g_pShellSettings ? *g_pShellSettings : g_ProgramShellSettings;
}

void SetShellSettings(IShellSettings* replacement) { g_pShellSettings = replacement; }
