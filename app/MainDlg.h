// CMainDlg: the main window of window mode, a modeless dialog of the class "QuorvelMain"
// with a menu and an Exit button, from which the settings dialog, the About box, the help
// topics and the update page are opened. It is the only writer of the settings file: when
// it closes it stores its rectangle and saves the settings, and it saves them also when
// Windows ends the session.
#pragma once

#include <windows.h>

#include "dialogs/DialogWindow.h"
#include "foundation/Handle.h"

class CMainDlg : public CDialogWindow,
                 public CSlot<CDialogMessageEvent>,
                 public CSlot<CDialogCommandEvent>,
                 public CSlot<CDialogInitializeEvent>,
                 public CSlot<CDialogTerminateEvent> {
public:
  // Modes of CloseAndSave.
  enum { kClose = 0, kSaveOnly = 2 };

  CMainDlg();
  virtual ~CMainDlg();

  bool OnEvent(CDialogMessageEvent& event) override { return OnMessage(event); }
  bool OnEvent(CDialogCommandEvent& event) override { return OnCommand(event); }
  bool OnEvent(CDialogInitializeEvent& event) override { return OnInitialize(event); }
  bool OnEvent(CDialogTerminateEvent&) override { return false; }

  // Stores the normal rectangle and saves the settings, asking Abort/Retry/Ignore while
  // saving fails; then, unless mode is kSaveOnly, closes the window. False when the user
  // chose Abort: the window stays open.
  bool CloseAndSave(int mode);

  HICON GetBigIcon() const { return static_cast<HICON>(m_BigIcon.Get()); }
  HICON GetSmallIcon() const { return static_cast<HICON>(m_SmallIcon.Get()); }

private:
  bool OnMessage(CDialogMessageEvent& event);
  bool OnCommand(CDialogCommandEvent& event);
  bool OnInitialize(CDialogInitializeEvent& event);

  void LoadIcons(HWND window);
  void PlaceAtStoredPosition();
  bool SaveSettings();  // with the retry box; true when saved or ignored
  void ShowSettingsDialog(HWND owner);
  void ShowAboutBox(HWND owner);
  bool OnEndSession(CDialogMessageEvent& event);

  CHandle<CIconHandleTraits> m_BigIcon;    // 32 x 32
  CHandle<CIconHandleTraits> m_SmallIcon;  // 16 x 16, lent to the dialogs it opens
};
