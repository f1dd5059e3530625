// CParsePart: one node of a parsed template, shared through CParsePartHandle. Deleting a
// part releases its children's handles; a subtree lives while any handle to it does.
// A template of ten million characters makes over half a million parts: a part counts its
// own handles (a handle is one pointer, with no block of its own) and is kept small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/ErrorText.h"
#include "engine/PreparedCall.h"

namespace NQuorvel {

struct CParsePart;

// A counted reference to a part; the last one released deletes the part. Copies share the
// part; one thread only, like the engine.
class CParsePartHandle final {
public:
  // A handle that holds no part.
  CParsePartHandle() : m_Part(nullptr) {}
  // The first handle of a new part (or of none, for null).
  explicit CParsePartHandle(CParsePart* part);
  CParsePartHandle(const CParsePartHandle& other);
  CParsePartHandle(CParsePartHandle&& other) noexcept : m_Part(other.m_Part) {
    other.m_Part = nullptr;
  }
  ~CParsePartHandle() { Release(); }
  // The new reference is taken before the old one is released, so self-assignment and a
  // source that lives inside the released part (one of its children) are both safe.
  CParsePartHandle& operator=(const CParsePartHandle& other);
  CParsePartHandle& operator=(CParsePartHandle&& other) noexcept;

  CParsePart* Get() const { return m_Part; }
  CParsePart* operator->() const { return m_Part; }
  bool HasValue() const { return m_Part != nullptr; }
  // Number of handles sharing the part; 0 for a handle without one.
  uint32_t GetCount() const;
  // Drops this handle's reference; the last one deletes the part.
  void Release();

private:
  friend class CParsePartList;  // keeps its block pointer in a handle's place
  CParsePart* m_Part;
};

// The children of a part behind one pointer: none (null), a single child (the pointer is
// its handle), or a block {count, capacity, handles...} (the pointer to it, marked in its
// lowest bit; blocks are aligned to 16, parts never have that bit). Many calls have one
// argument and many contents one literal: they take no block. Copies share the children.
class CParsePartList final {
public:
  CParsePartList() {}
  CParsePartList(const CParsePartList& other);
  CParsePartList(CParsePartList&& other) noexcept : m_Head(other.m_Head.m_Part) {
    other.m_Head.m_Part = nullptr;
  }
  ~CParsePartList() { clear(); }
  CParsePartList& operator=(const CParsePartList& other);
  CParsePartList& operator=(CParsePartList&& other) noexcept;

  size_t size() const {
    if (const CBlock* block = Block()) return block->count;
    return m_Head.m_Part ? 1 : 0;
  }
  bool empty() const { return m_Head.m_Part == nullptr; }
  CParsePartHandle* begin() {
    if (CBlock* block = Block()) return block->Items();
    return m_Head.m_Part ? &m_Head : nullptr;
  }
  CParsePartHandle* end() { return begin() + size(); }
  const CParsePartHandle* begin() const { return const_cast<CParsePartList*>(this)->begin(); }
  const CParsePartHandle* end() const { return begin() + size(); }
  CParsePartHandle& operator[](size_t i) { return begin()[i]; }
  const CParsePartHandle& operator[](size_t i) const { return begin()[i]; }
  CParsePartHandle& back() { return begin()[size() - 1]; }
  const CParsePartHandle& back() const { return begin()[size() - 1]; }

  void push_back(const CParsePartHandle& handle) { push_back(CParsePartHandle(handle)); }
  void push_back(CParsePartHandle&& handle);
  // Releases every handle and the block.
  void clear();
  // Gives the block exactly the room of its handles (a single child needs none).
  void shrink_to_fit();

private:
  struct CBlock {
    uint32_t count;
    uint32_t capacity;
    CParsePartHandle* Items() { return reinterpret_cast<CParsePartHandle*>(this + 1); }
  };
  static_assert(sizeof(CBlock) % sizeof(void*) == 0, "handles follow the header aligned");

  CBlock* Block() const {
    const uintptr_t bits = reinterpret_cast<uintptr_t>(m_Head.m_Part);
    return (bits & 1) ? reinterpret_cast<CBlock*>(bits - 1) : nullptr;
  }
  void SetBlock(CBlock* block) {
    m_Head.m_Part = reinterpret_cast<CParsePart*>(reinterpret_cast<uintptr_t>(block) + 1);
  }
  // A new block of that capacity (at least the count, at least 2) takes the children.
  void Reallocate(uint32_t capacity);

  CParsePartHandle m_Head;  // the single child, or the marked block pointer
};

// Values of CParsePart::type.
enum ParsePartType : uint32_t {
  PartRoot = 0,       // the whole template: children are literals and calls
  PartLiteral = 1,    // value: the text as written (doubled delimiters still doubled)
  PartCall = 2,       // name: the function; children: its arguments in written order
  PartFlag = 3,       // name only
  PartQuoted = 4,     // value: the quoted text, doubled quotes made single
  PartQualifier = 5,  // value: the qualifier as written
  PartContent = 6,    // children: literals and calls, like the root
};

struct CParsePart {
  CParsePart();
  explicit CParsePart(uint32_t partType);
  // Shares the children and copies the rest; the handles of a part are its own.
  CParsePart(const CParsePart& other);
  CParsePart& operator=(const CParsePart& other);
  // Releases the children without recursion, so a tree of any depth can be dropped.
  ~CParsePart();

  // A template has many parts: each lives in a block of a pool (engine/BlockPool.h).
  static void* operator new(size_t size) {
    if (size == sizeof(CParsePart))
      return CBlockPool<PooledSizeAlign8(sizeof(CParsePart))>::Allocate();
    return ::operator new(size);
  }
  static void operator delete(void* block, size_t size) {
    if (size == sizeof(CParsePart)) CBlockPool<PooledSizeAlign8(sizeof(CParsePart))>::Free(block);
    else ::operator delete(block);
  }

  SourcePosition position;  // first character of the literal, function name or argument name
  std::wstring name;
  std::wstring value;
  CParsePartList children;
  CPreparedCall prepared;  // a call's function object from its first evaluation on
  uint32_t type;

private:
  friend class CParsePartHandle;
  uint32_t m_Handles;  // the handles that share this part
};

inline CParsePartHandle::CParsePartHandle(CParsePart* part) : m_Part(part) {
  if (part) ++part->m_Handles;
}

inline CParsePartHandle::CParsePartHandle(const CParsePartHandle& other) : m_Part(other.m_Part) {
  if (m_Part) ++m_Part->m_Handles;
}

inline CParsePartHandle& CParsePartHandle::operator=(const CParsePartHandle& other) {
  CParsePart* part = other.m_Part;
  if (part) ++part->m_Handles;
  Release();
  m_Part = part;
  return *this;
}

inline CParsePartHandle& CParsePartHandle::operator=(CParsePartHandle&& other) noexcept {
  if (this == &other) return *this;
  CParsePart* part = other.m_Part;
  other.m_Part = nullptr;
  Release();
  m_Part = part;
  return *this;
}

inline uint32_t CParsePartHandle::GetCount() const { return m_Part ? m_Part->m_Handles : 0; }

inline void CParsePartHandle::Release() {
  CParsePart* part = m_Part;
  if (!part) return;
  m_Part = nullptr;
  if (--part->m_Handles == 0) delete part;
}

}  // namespace NQuorvel
