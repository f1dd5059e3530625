// The settings objects of the program: the installation's and the user's. Both read the
// language of section "Settings"; the user's object also keeps the saved places of the
// program's windows in section "Dialogs".
#pragma once

#include <windows.h>

#include <string>

#include "app/Settings.h"

// A window's saved place, in pixels.
struct DialogRect {
  int x;  // kNoDialogPosition: none stored, the window keeps its template's place
  int y;
  int cx;
  int cy;
};

const int kNoDialogPosition = -2147483647 - 1;

// Window slots of the user's settings.
enum {
  kMainWindowSlot = 0,      // position and size
  kSettingsDialogSlot = 1,  // position only
  kAboutBoxSlot = 2,        // position only
  kDialogSlotCount = 3
};

class CInstallSettings : public IPersistentObject {
public:
  CInstallSettings();                  // language "EN"
  void Load(CINIFile& file) override;  // the stored language, "EN" when none
  void Save(CINIFile& file) override;  // writes nothing
  virtual ~CInstallSettings();

  const std::wstring& GetLanguage() const { return m_Language; }

private:
  std::wstring m_Language;
};

class CUserSettings : public IPersistentObject {
public:
  CUserSettings();  // no language; no slot has a position
  void Load(CINIFile& file) override;
  void Save(CINIFile& file) override;  // every key, also of windows never shown
  virtual ~CUserSettings();

  const std::wstring& GetLanguage() const { return m_Language; }
  void SetLanguage(const std::wstring& language) { m_Language = language; }

  // A slot outside 0 to 2 reads as "nothing stored" and is never written.
  DialogRect GetDialogRect(int slot) const;
  void SetDialogRect(int slot, const DialogRect& rect);
  POINT GetDialogPosition(int slot) const;
  void SetDialogPosition(int slot, const POINT& position);  // x and y only

private:
  std::wstring m_Language;
  DialogRect m_Dialogs[kDialogSlotCount];
};

// The entry function's objects while it runs; not cleared afterwards.
extern CInstallSettings* g_InstallSettings;
extern CUserSettings* g_UserSettings;
