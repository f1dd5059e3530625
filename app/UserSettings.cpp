/*
 * Moves the language and the window places between an INI file model and the settings objects.
 * Load and Save address each value by section and key; for windows the key carries the slot
 * number, so both methods must build the same names. Between them the values live in the objects,
 * where the getters and setters reach window places by slot. Fetching a setting creates it when
 * missing, so even Load can add entries to the model it reads.
 */
#include "app/UserSettings.h"

CInstallSettings* g_InstallSettings = nullptr;
CUserSettings* g_UserSettings = nullptr;

namespace {

const wchar_t kSettingsSection[] = L"Settings";
const wchar_t kLanguageKey[] = L"Language";
const wchar_t kDialogsSection[] = L"Dialogs";

// The key of one slot: the name followed by the slot in decimal, "PositionXDlg0" and so on.
std::wstring SlotKey(const wchar_t* name, int slot) { return name + std::to_wstring(slot); }

// The setting, created in the model when missing, so that every key is written back.
CINISetting* Setting(CINIFile& file, const wchar_t* section, const std::wstring& key) {
  return file.GetSection(section, true)->GetSetting(key, true);
}

// Guards the indexing of m_Dialogs: with three slots, 0, 1 and 2 pass, -1 and 3 do not.
bool IsSlot(int slot) { return slot >= 0 && slot < kDialogSlotCount; }

}  // namespace

CInstallSettings::CInstallSettings() : m_Language(L"EN") {}

CInstallSettings::~CInstallSettings() {}

void CInstallSettings::Load(CINIFile& file) {
  m_Language = Setting(file, kSettingsSection, kLanguageKey)->GetValue(L"EN");
}

void CInstallSettings::Save(CINIFile&) {}

CUserSettings::CUserSettings() {
  // The same values that Load falls back to, so a new object and one loaded from an empty file
  // report the same places.
  for (DialogRect& rect : m_Dialogs) rect = DialogRect{kNoDialogPosition, kNoDialogPosition, 0, 0};
}

CUserSettings::~CUserSettings() {}

void CUserSettings::Load(CINIFile& file) {
  m_Language = Setting(file, kSettingsSection, kLanguageKey)->GetValue(L"");
  for (int slot = 0; slot < kDialogSlotCount; ++slot) {
    DialogRect& rect = m_Dialogs[slot];
    // Slot 1 reads "PositionXDlg1". The fallback is the lowest int rather than 0 or -1, because
    // both of those can be real screen coordinates.
    rect.x = int(
        Setting(file, kDialogsSection, SlotKey(L"PositionXDlg", slot))->GetLong(kNoDialogPosition));
    rect.y = int(
        Setting(file, kDialogsSection, SlotKey(L"PositionYDlg", slot))->GetLong(kNoDialogPosition));
    rect.cx = int(Setting(file, kDialogsSection, SlotKey(L"SizeXDlg", slot))->GetLong(0));
    rect.cy = int(Setting(file, kDialogsSection, SlotKey(L"SizeYDlg", slot))->GetLong(0));
  }
}

void CUserSettings::Save(CINIFile& file) {
  Setting(file, kSettingsSection, kLanguageKey)->SetValue(m_Language);
  for (int slot = 0; slot < kDialogSlotCount; ++slot) {
    const DialogRect& rect = m_Dialogs[slot];
    // A slot without a position writes the marker itself, -2147483648, as its number.
    Setting(file, kDialogsSection, SlotKey(L"PositionXDlg", slot))->SetLong(rect.x);
    Setting(file, kDialogsSection, SlotKey(L"PositionYDlg", slot))->SetLong(rect.y);
    Setting(file, kDialogsSection, SlotKey(L"SizeXDlg", slot))->SetLong(rect.cx);
    Setting(file, kDialogsSection, SlotKey(L"SizeYDlg", slot))->SetLong(rect.cy);
  }
}

DialogRect CUserSettings::GetDialogRect(int slot) const {
  if (!IsSlot(slot)) return DialogRect{kNoDialogPosition, kNoDialogPosition, 0, 0};
  return m_Dialogs[slot];
}

void CUserSettings::SetDialogRect(int slot, const DialogRect& rect) {
  if (IsSlot(slot)) m_Dialogs[slot] = rect;
}

POINT CUserSettings::GetDialogPosition(int slot) const {
  // The range check is left to GetDialogRect, so a bad slot yields the marker in both coordinates.
  DialogRect rect = GetDialogRect(slot);
  POINT position = {rect.x, rect.y};
  return position;
}

void CUserSettings::SetDialogPosition(int slot, const POINT& position) {
  // The fields are set in place so that the stored cx and cy survive, which needs a range check
  // here too.
  if (!IsSlot(slot)) return;
  m_Dialogs[slot].x = int(position.x);
  m_Dialogs[slot].y = int(position.y);
}
