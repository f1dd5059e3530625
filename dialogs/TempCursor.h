// A scoped cursor: shows a cursor (for example the system's wait cursor) and puts the
// previous one back when restored or destroyed.
#pragma once

#include <windows.h>

class CTempCursor {
public:
  // id: a resource id of the module, or a system cursor id (IDC_WAIT) with module 0.
  CTempCursor(LPCWSTR id, HINSTANCE module = nullptr);
  CTempCursor(WORD id, HINSTANCE module = nullptr);
  virtual ~CTempCursor();  // Restore

  // Restores first; a cursor that cannot be loaded leaves nothing to restore.
  void Set(LPCWSTR id, HINSTANCE module = nullptr);
  void Set(WORD id, HINSTANCE module = nullptr);
  void Restore();

  CTempCursor(const CTempCursor&) = delete;
  CTempCursor& operator=(const CTempCursor&) = delete;

private:
  HCURSOR m_hPrevious;  // 0 = nothing to put back
};
