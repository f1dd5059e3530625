// The settings and language modules as the program's windows use them: the per-user
// language and window positions, writing the settings file, and the installed language
// modules. The program's own entry forwards to the process-wide settings objects and
// language modules; tests put another entry in place to watch what the windows store.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "app/UserSettings.h"
#include "dialogs/WindowRect.h"

struct CLanguageModule;  // a record of the language modules; the windows only pass it back

// An x of this value means that no position is stored for the slot (the slots are those of
// the user's settings: kMainWindowSlot, kSettingsDialogSlot, kAboutBoxSlot).
const int kNoStoredPosition = kNoDialogPosition;

// Language modules by display name, in name order.
typedef std::map<std::wstring, const CLanguageModule*> LanguageModulesByName;

class IShellSettings {
public:
  // The per-user settings object.
  virtual POINT GetDialogPosition(int slot) = 0;
  virtual void SetDialogPosition(int slot, POINT position) = 0;
  virtual CWindowRect GetDialogRect(int slot) = 0;
  virtual void SetDialogRect(int slot, const CWindowRect& rect) = 0;
  virtual std::wstring GetLanguage() = 0;  // empty when never chosen
  virtual void SetLanguage(const std::wstring& code) = 0;
  // Writes the settings file; false (with the last Windows error set) when that failed.
  virtual bool Save() = 0;

  // The language modules. FindModule gives nullptr when no module has the code.
  virtual const CLanguageModule* FindModule(const std::wstring& code) = 0;
  virtual LanguageModulesByName GetModulesByName(const std::wstring& language) = 0;
  virtual std::wstring GetDisplayName(const CLanguageModule* module, const std::wstring& language,
                                      bool withOwnName) = 0;
  virtual std::wstring GetModuleCode(const CLanguageModule* module) = 0;
};

// The entry in use: a test's, else the program's own.
IShellSettings& GetShellSettings();
// nullptr puts the program's own entry back. The caller keeps the replacement alive.
void SetShellSettings(IShellSettings* replacement);
