// Reference-counted owners of Windows handles. Owners of one block share its handle; the
// last owner to release the block closes the handle through its traits, unless it holds
// the traits' invalid value. Only region owners can share another owner's block.
#pragma once

#include <windows.h>

struct CFFHandleTraits {
  typedef HANDLE Type;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Type h) { return FindClose(h) != FALSE; }
  enum { kCanShare = 0 };
};

struct CIHVHandleTraits {
  typedef HANDLE Type;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Type h) { return CloseHandle(h) != FALSE; }
  enum { kCanShare = 0 };
};

struct CGDIHandleTraits {
  typedef HGDIOBJ Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) { return DeleteObject(h) != FALSE; }
  enum { kCanShare = 0 };
};

struct CRGNHandleTraits {
  typedef HRGN Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) { return DeleteObject(h) != FALSE; }
  enum { kCanShare = 1 };
};

struct CResHandleTraits {
  typedef HGLOBAL Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) { return FreeResource(h) != FALSE; }
  enum { kCanShare = 0 };
};

struct CIconHandleTraits {
  typedef HICON Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) { return DestroyIcon(h) != FALSE; }
  enum { kCanShare = 0 };
};

struct CMenuHandleTraits {
  typedef HMENU Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) { return DestroyMenu(h) != FALSE; }
  enum { kCanShare = 0 };
};

// A mutex is released before its handle is closed; both calls are always made.
struct CMutexHandleTraits {
  typedef HANDLE Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) {
    bool released = ReleaseMutex(h) != FALSE;
    bool closed = CloseHandle(h) != FALSE;
    return released && closed;
  }
  enum { kCanShare = 0 };
};

struct CCursorHandleTraits {
  typedef HCURSOR Type;
  static Type Invalid() { return nullptr; }
  static bool Close(Type h) { return DestroyCursor(h) != FALSE; }
  enum { kCanShare = 0 };
};

template <class Traits>
class CHandle {
public:
  typedef typename Traits::Type Type;

  CHandle() : m_pBlock(new Block(Traits::Invalid())) {}
  explicit CHandle(Type h) : m_pBlock(new Block(h)) {}
  virtual ~CHandle() { Release(false, true); }

  Type Get() const { return m_pBlock->handle; }
  bool IsValid() const { return m_pBlock->handle != Traits::Invalid(); }
  bool IsNull() const { return m_pBlock->handle == Traits::Invalid(); }

  // Lets go of the current handle (closing it when this owner held it alone), then holds h.
  void Attach(Type h) {
    Release(true, true);
    m_pBlock->handle = h;
  }
  CHandle& operator=(Type h) {
    Attach(h);
    return *this;
  }

  // Region owners only: takes over the other owner's block.
  void Share(CHandle& other) {
    static_assert(Traits::kCanShare, "only region owners share blocks");
    if (&other == this || other.m_pBlock == m_pBlock) return;
    Release(false, true);
    m_pBlock = other.m_pBlock;
    ++m_pBlock->count;
  }
  CHandle& operator=(CHandle& other) {
    Share(other);
    return *this;
  }

  // Lowers the block's count. With reuse this owner keeps a block (a fresh one when others
  // still share the old). The result is that of the close call, or true when none was made.
  bool Release(bool reuse, bool close) {
    bool ok = true;
    if (--m_pBlock->count > 0) {
      m_pBlock = reuse ? new Block(Traits::Invalid()) : nullptr;
      return ok;
    }
    if (close && m_pBlock->handle != Traits::Invalid()) ok = Traits::Close(m_pBlock->handle);
    if (reuse) {
      m_pBlock->handle = Traits::Invalid();
      m_pBlock->count = 1;
    } else {
      delete m_pBlock;
      m_pBlock = nullptr;
    }
    return ok;
  }

  CHandle(const CHandle&) = delete;

private:
  struct Block {
    explicit Block(Type h) : handle(h), count(1) {}
    Type handle;  // pointer-sized, as every Windows handle
    unsigned long count;
  };
  Block* m_pBlock;
};
