// Hyperlinks made of static text controls: CLinkControl subclasses the control and its
// parent to draw the text in the link colour and an underlined font, show the hand cursor,
// mark the focus with a focus rectangle around the text (unless the window's focus marks
// are hidden) and report a click (left button or Space released) to its callback.
#pragma once

#include <windows.h>

#include <string>

#include "dialogs/Subclass.h"
#include "foundation/Handle.h"

class CLinkControl;

class ILinkControlCallback {
public:
  virtual bool OnLinkClicked(CLinkControl* link) = 0;
};

class CLinkControl : protected CSubclassedWindow {
public:
  CLinkControl();
  virtual ~CLinkControl();  // Detach

  // Makes the static control a link whose WM_CTLCOLORSTATIC the parent receives. The hand
  // cursor is loaded once for all links, from the module of the first Attach that finds
  // it. False when either window cannot be subclassed (nothing stays subclassed).
  bool Attach(HINSTANCE module, WORD cursorId, HWND parent, HWND control,
              ILinkControlCallback* callback, COLORREF colour = kDefaultColour);
  // Undoes Attach; the control gets its previous font back.
  void Detach();

  void SetCallback(ILinkControlCallback* callback) { m_pCallback = callback; }
  ILinkControlCallback* GetCallback() const { return m_pCallback; }
  HWND GetParentWindow() const { return m_hParent; }
  HWND GetControl() const { return m_hControl; }
  COLORREF GetColour() const { return m_Colour; }

  static constexpr COLORREF kDefaultColour = 0xFF0000;  // blue in the 0x00BBGGRR layout

  // The cursor shared by all links; 0 until an Attach loaded it.
  static HCURSOR GetHandCursor();

protected:
  void OnMessage(CMessage& message) override;

private:
  void OnControlMessage(CMessage& message);
  void OnParentMessage(CMessage& message);
  void Paint(CMessage& message);
  void DrawFocusMark(HDC dc);
  void Click();

  ILinkControlCallback* m_pCallback;  // not owned
  COLORREF m_Colour;
  HWND m_hControl;
  HWND m_hParent;
  HFONT m_hPreviousFont;
  CHandle<CGDIHandleTraits> m_UnderlinedFont;
};

// Opens its target (a URL or a file) with the shell when its link is clicked; the shell
// call belongs to the link's parent window.
class CShellExecuteLink : public ILinkControlCallback {
public:
  CShellExecuteLink();
  explicit CShellExecuteLink(const std::wstring& target);
  bool OnLinkClicked(CLinkControl* link) override;  // true when the shell opened it
  virtual ~CShellExecuteLink();

  void SetTarget(const wchar_t* target) { m_Target = target ? target : L""; }
  const std::wstring& GetTarget() const { return m_Target; }

private:
  std::wstring m_Target;
};
