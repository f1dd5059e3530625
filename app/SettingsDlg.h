// CSettingsDlg: the modal settings window with its one tab page, "Language": a drop-down
// list of the installed language modules. OK stores a changed choice and closes, Apply
// stores it and stays open, Cancel closes without storing. The choice goes into the
// per-user settings (written when the main window closes) and takes effect at the next
// start. F1 opens the window's help topic; its position is remembered between showings.
#pragma once

#include <windows.h>

#include "dialogs/DialogWindow.h"
#include "dialogs/TabControl.h"

struct CLanguageModule;

class CSettingsDlg : public CDialogWindow,
                     public CSlot<CDialogMessageEvent>,
                     public CSlot<CDialogCommandEvent>,
                     public CSlot<CDialogInitializeEvent>,
                     public CSlot<CDialogTerminateEvent> {
public:
  // icon: the window's big and small icon, lent by the caller for the dialog's life.
  explicit CSettingsDlg(HICON icon);
  virtual ~CSettingsDlg();  // the tab control (and its page) goes first

  bool OnEvent(CDialogMessageEvent& event) override { return OnMessage(event); }
  bool OnEvent(CDialogCommandEvent& event) override { return OnCommand(event); }
  bool OnEvent(CDialogInitializeEvent& event) override { return OnInitialize(event); }
  bool OnEvent(CDialogTerminateEvent& event) override { return OnTerminate(event); }

  // Fills the list with the modules by display name and selects the current language's
  // (the first entry when it is not listed).
  void FillLanguageList(HWND window);
  // Stores the module's language code; a code that differs from the stored one (A-Z
  // folded) brings the restart notice, owned by owner. The language in use does not change.
  void ApplySettings(const CLanguageModule* module, HWND owner, bool ok);
  void SetDirty(bool dirty);  // Apply is enabled while the choice is not stored
  bool IsDirty() const { return m_Dirty; }
  // The module of the selected entry; nullptr without a list or a selection.
  const CLanguageModule* GetSelectedModule() const;
  HWND FindLanguageList();
  HWND GetLanguageList() const { return m_hLanguageList; }
  bool MoveControlBy(int id, int dx, int dy);

private:
  bool OnMessage(CDialogMessageEvent& event);
  bool OnCommand(CDialogCommandEvent& event);
  bool OnInitialize(CDialogInitializeEvent& event);
  bool OnTerminate(CDialogTerminateEvent& event);

  void PlaceAtStoredPosition();
  void GrowWithTabControl();  // moves the buttons and grows the dialog by the tab's growth

  CTabControl m_TabControl;
  HICON m_hIcon;  // not owned
  bool m_Dirty;
  HWND m_hLanguageList;  // on the page; 0 until the page exists
};
