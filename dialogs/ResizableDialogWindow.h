// A dialog that its user can resize between a minimum and a maximum size, whose controls
// follow the size changes of an anchor window (normally the dialog) by four integer
// factors: how much of the anchor's width change goes into the control's width and x
// position, and of its height change into the control's height and y position.
#pragma once

#include <windows.h>

#include <map>

#include "dialogs/DialogWindow.h"

class CResizableDialogWindow : public CDialogWindow {
public:
  static constexpr LONG kNoMaximum = 32767;  // in a coordinate of the maximum: no limit

  CResizableDialogWindow();
  virtual ~CResizableDialogWindow();

  // (-1, -1) stands for the size the dialog starts with.
  void SetMinSize(const SIZE* minimum);
  void SetMaxSize(const SIZE* maximum);
  void SetMinMaxSize(const SIZE* minimum, const SIZE* maximum);

  // Anchors a control to a window (both are recorded as they are now, unless recorded
  // already). Call once the dialog exists, e.g. from the initialise handler.
  void AddAnchor(HWND anchor, HWND control, int widthFactor, int xFactor, int heightFactor,
                 int yFactor);
  void AddAnchor(HWND anchor, int controlId, int widthFactor, int xFactor, int heightFactor,
                 int yFactor);

  SIZE GetMinSize() const { return m_MinSize; }
  SIZE GetMaxSize() const { return m_MaxSize; }
  SIZE GetInitialSize() const { return m_InitialSize; }

protected:
  void OnInitDialog() override;
  bool OnSize(UINT sizeType) override;
  void OnSizeChanged(const SIZE& size) override;
  bool OnSizing(RECT* rect, UINT edge) override;

  // Records a window's size and position (client coordinates of the dialog; the dialog
  // itself keeps its screen position); a recorded window keeps its first record.
  void AddWindow(HWND window);
  // Moves and sizes the controls anchored to the anchor for its new size.
  void LayoutChildren(HWND anchor, const SIZE* size);

private:
  struct WindowRecord {
    SIZE size;
    POINT position;
  };
  struct AnchorRecord {
    HWND anchor;
    HWND control;
    int widthFactor;
    int xFactor;
    int heightFactor;
    int yFactor;
  };

  SIZE m_InitialSize;
  SIZE m_MinSize;
  SIZE m_MaxSize;
  std::map<HWND, WindowRecord> m_Windows;
  std::multimap<HWND, AnchorRecord> m_Anchors;  // insertion order within one anchor
};
