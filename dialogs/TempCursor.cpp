/*
 * Swaps the cursor with SetCursor and keeps the handle that call returns, which is what Restore
 * puts back.
 */
#include "dialogs/TempCursor.h"

CTempCursor::CTempCursor(LPCWSTR id, HINSTANCE module) : m_hPrevious(nullptr) { Set(id, module); }

CTempCursor::CTempCursor(WORD id, HINSTANCE module) : m_hPrevious(nullptr) { Set(id, module); }

CTempCursor::~CTempCursor() { Restore(); }

void CTempCursor::Set(LPCWSTR id, HINSTANCE module) {
  // Otherwise a second Set would save the first temporary cursor as the previous one.
  Restore();
  HCURSOR cursor = LoadCursorW(module, id);
  m_hPrevious = cursor ? SetCursor(cursor) : nullptr;
}

void CTempCursor::Set(WORD id, HINSTANCE module) { Set(MAKEINTRESOURCEW(id), module); }

void CTempCursor::Restore() {
  if (!m_hPrevious) return;
  SetCursor(m_hPrevious);
  m_hPrevious = nullptr;
}
