// Native stand-in for foundation/Handle.h: the file handle owner that the text files use.
#pragma once

#include <windows.h>

struct CIHVHandleTraits {
  typedef HANDLE Type;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Type h) { return CloseHandle(h) != FALSE; }
};

struct CFFHandleTraits {
  typedef HANDLE Type;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Type h) { return FindClose(h) != FALSE; }
};

template <class Traits>
class CHandle {
public:
  explicit CHandle(typename Traits::Type handle) : m_Handle(handle) {}
  ~CHandle() {
    if (IsValid()) Traits::Close(m_Handle);
  }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  bool IsValid() const { return m_Handle != Traits::Invalid() && m_Handle != nullptr; }
  typename Traits::Type Get() const { return m_Handle; }
  // Closes the handle (when held and close is set) and holds none after it; the result is
  // that of the close call, or true when none was made. The owner holds it alone here.
  bool Release(bool /*reuse*/, bool close) {
    bool ok = true;
    if (close && IsValid()) ok = Traits::Close(m_Handle);
    m_Handle = Traits::Invalid();
    return ok;
  }

private:
  typename Traits::Type m_Handle;
};
