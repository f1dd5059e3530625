// CTabControl drives a tab control on a dialog whose pages are modeless child dialogs made
// from dialog templates: the tab control grows until the largest page fits its display
// area, the pages lie over that area, and a tab change hides the old page and shows the
// new one. The pages' commands and notifications go on to the owning dialog, and the
// controls of all pages can be found by their ids.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "dialogs/Connector.h"
#include "dialogs/Events.h"
#include "dialogs/Subclass.h"
#include "foundation/ResourceModule.h"

class CTabControl : public CSubclassedWindow, public CSignal<CNewTabSelectedEvent> {
public:
  CTabControl();
  virtual ~CTabControl();  // destroys the pages

  // Builds one page per template id (templates through the resource module, primary then
  // fallback), sizes the tab control and selects page 0. False when a template could not
  // be loaded (that page is left out; the others work).
  bool Create(HWND parent, HWND tab, const CResourceModule* module, int count, const int* ids);

  void SetCurSel(int index);  // selects the tab and shows its page, activating it
  // Hides the current page and shows the one at index, firing CNewTabSelectedEvent; the
  // current index or one outside the pages changes nothing.
  void SelectPage(int index, bool activate);

  HWND GetControl(int id) const;  // a control of any page; 0 when none has the id
  SIZE GetSizeIncrease() const { return m_SizeIncrease; }
  int GetCurSel() const { return m_Current; }
  int GetPageCount() const { return m_PageCount; }
  HWND GetPage(int index) const;  // 0 outside the pages
  HWND GetTab() const { return m_hTab; }

  static INT_PTR CALLBACK PageDialogProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
  // Follows TCN_SELCHANGE of the tab control at the parent; leaves every message unhandled.
  void OnMessage(CMessage& message) override;

private:
  void AddPage(HWND page);
  static BOOL CALLBACK CollectControl(HWND child, LPARAM self);

  HWND m_hParent;
  HWND m_hTab;
  int m_Current;
  HWND m_hCurrentPage;
  std::vector<HWND> m_Pages;
  int m_PageCount;
  SIZE m_SizeIncrease;
  std::map<int, HWND> m_Controls;  // the first control of an id keeps it
};
