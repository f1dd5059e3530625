// CAboutDlg: the modal About box: the program's picture, its name in a large font, the
// version, release-date and notice lines of the current language, the credits of the XML
// document module and two links, to the program's home page and to the module's web page.
// OK, Escape or the close box ends it; F1 opens its help topic; its position is remembered
// between showings.
#pragma once

#include <windows.h>

#include <string>

#include "dialogs/DialogWindow.h"
#include "dialogs/LinkControl.h"
#include "foundation/Handle.h"

// A link target opened through the shell seam of the application shell (so tests can see
// what a click opens), owned by the link's parent window. A failure is not reported.
class CShellCallLink : public CShellExecuteLink {
public:
  CShellCallLink();
  virtual ~CShellCallLink();
  bool OnLinkClicked(CLinkControl* link) override;
};

class CAboutDlg : public CDialogWindow,
                  public CSlot<CDialogMessageEvent>,
                  public CSlot<CDialogCommandEvent>,
                  public CSlot<CDialogInitializeEvent>,
                  public CSlot<CDialogTerminateEvent> {
public:
  // icon: the window's big and small icon, lent by the caller for the dialog's life.
  explicit CAboutDlg(HICON icon);
  virtual ~CAboutDlg();  // the links go before the picture and the font

  bool OnEvent(CDialogMessageEvent& event) override { return OnMessage(event); }
  bool OnEvent(CDialogCommandEvent& event) override { return OnCommand(event); }
  bool OnEvent(CDialogInitializeEvent& event) override { return OnInitialize(event); }
  bool OnEvent(CDialogTerminateEvent& event) override { return OnTerminate(event); }

  const std::wstring& GetHomePageTarget() const { return m_HomePageTarget.GetTarget(); }
  const std::wstring& GetModuleTarget() const { return m_ModuleTarget.GetTarget(); }
  HFONT GetTitleFont() const { return static_cast<HFONT>(m_TitleFont.Get()); }

  // The address of the XML document module's web page, also the text of its link.
  static const wchar_t* const kModuleAddress;

private:
  bool OnMessage(CDialogMessageEvent& event);
  bool OnCommand(CDialogCommandEvent& event);
  bool OnInitialize(CDialogInitializeEvent& event);
  bool OnTerminate(CDialogTerminateEvent& event);

  void PlaceAtStoredPosition();
  void ShowPicture(HWND window, HINSTANCE programModule);
  void FitPictureControl(HWND control);
  void FillTexts(HWND window);
  void AttachLinks(HWND window, HINSTANCE programModule);
  void EnlargeTitle(HWND window);

  HICON m_hIcon;  // not owned
  CHandle<CGDIHandleTraits> m_Picture;
  CHandle<CGDIHandleTraits> m_TitleFont;
  CLinkControl m_HomePageLink;
  CShellCallLink m_HomePageTarget;
  CLinkControl m_ModuleLink;
  CShellCallLink m_ModuleTarget;
};
