// CRefCounter: a reference-counting handle that shares one object between its owners (parse
// parts, user-function definitions). Copies share a block {count; value}; the last release
// hands the value to the deleter. The count is a plain integer: one thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/BlockPool.h"

namespace NQuorvel {

// Deletes the object a pointer points to; nothing for null.
template <class T>
inline void PtrDeleter(T pointer) {
  delete pointer;
}

// GCC 12 cannot follow the shared count across inlined copies and reports uses of a block
// after another handle's release deleted it, which cannot happen while the count is right.
#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// Not a base class (no virtual destructor): a handle is one pointer, and parse parts hold many.
template <class T, void (*Deleter)(T)>
class CRefCounter final {
public:
  // A handle without a block: it holds no value.
  CRefCounter() : m_Block(nullptr) {}
  // A new block with count 1, also for a null value.
  explicit CRefCounter(T value) : m_Block(new Block(value)) {}
  CRefCounter(const CRefCounter& other) : m_Block(other.m_Block) {
    if (m_Block) ++m_Block->count;
  }
  CRefCounter(CRefCounter&& other) noexcept : m_Block(other.m_Block) { other.m_Block = nullptr; }
  ~CRefCounter() { Release(); }

  // The new reference is taken before the old one is released, so self-assignment and a
  // source that lives inside the released value (a child of a part) are both safe.
  CRefCounter& operator=(const CRefCounter& other) {
    if (this == &other) return *this;
    Block* block = other.m_Block;
    if (block) ++block->count;
    Release();
    m_Block = block;
    return *this;
  }
  CRefCounter& operator=(CRefCounter&& other) noexcept {
    if (this == &other) return *this;
    Block* block = other.m_Block;
    other.m_Block = nullptr;
    Release();
    m_Block = block;
    return *this;
  }

  // The shared value (null when the handle holds none).
  T Get() const { return m_Block ? m_Block->value : T(); }
  T operator->() const { return Get(); }
  bool HasValue() const { return m_Block && m_Block->value; }
  // Number of handles sharing the block; 0 for a handle without a block.
  uint32_t GetCount() const { return m_Block ? m_Block->count : 0; }

  // Drops this handle's reference; the last one deletes the value and frees the block.
  void Release() {
    Block* block = m_Block;
    if (!block) return;
    m_Block = nullptr;
    if (--block->count == 0) {
      Deleter(block->value);
      delete block;
    }
  }

private:
  struct Block {
    explicit Block(T v) : count(1), value(v) {}
    // One block per shared object (every parse part has one): pooled (engine/BlockPool.h).
    static void* operator new(size_t) { return CBlockPool<PooledSize(sizeof(Block))>::Allocate(); }
    static void operator delete(void* block) { CBlockPool<PooledSize(sizeof(Block))>::Free(block); }
    uint32_t count;
    T value;
  };
  Block* m_Block;
};

#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

}  // namespace NQuorvel
