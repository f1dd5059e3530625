// Fixed-size blocks for the engine's most numerous small objects (parameters and the entries
// of their name maps, parse parts and their handle blocks): a freed block goes on a free list
// and the next object of that size takes it. Blocks are cut from chunks of 64 KB; when the
// last block of a pool is freed, every chunk but one goes back to the heap.
// One thread only, like the rest of the engine.
//
// The pools buy memory, not time, over the small-block heap below them
// (foundation/SmallBlockHeap.h): a pool gives its chunks back once its last record goes,
// where a freed small block only ever serves its own size class again, and it packs records
// at 8 bytes (parameters: 56 instead of 64). The figures are in bench/README.md.
//
// A direct pool takes each record from operator new and gives it back at once. The checked
// builds (the fuzz programs) make every pool direct, so that their guarded allocator checks
// each record as it checks any block; the benchmark's --no-pools measures the pools so.
#pragma once

#include <cstddef>
#include <new>

namespace NQuorvel {

struct CBlockPoolSettings {
  // Every record straight from operator new. Read by each pool at its first allocation:
  // set it before the pools are used.
  static inline bool direct = false;
};

// A block size that is a multiple of 16 keeps the heap's alignment; one that is only a
// multiple of 8 gives blocks aligned to 8, for objects that need no more (parameters).
constexpr size_t PooledSize(size_t size) { return (size + 15) / 16 * 16; }
constexpr size_t PooledSizeAlign8(size_t size) { return (size + 7) / 8 * 8; }

template <size_t BlockSize>
class CBlockPool {
public:
  static_assert(BlockSize % 8 == 0 && BlockSize > 0, "use PooledSize or PooledSizeAlign8");

  // Throws std::bad_alloc like new.
  static void* Allocate() {
    if (__builtin_expect(s_Mode != kPooled, 0)) {
      if (s_Mode == kUndecided) Decide();
      if (s_Mode == kDirect) {
        void* block = ::operator new(BlockSize);  // inlined: the guard names the caller
        ++s_Live;
        return block;
      }
    }
    if (Node* node = s_Free) {
      s_Free = node->next;
      ++s_Live;
      return node;
    }
    if (!s_Next || size_t(s_End - s_Next) < BlockSize) NewChunk();
    ++s_Live;  // counted once it is had: a chunk that failed leaves the count as it was
    void* block = s_Next;
    s_Next += BlockSize;
    return block;
  }

  static void Free(void* block) {
    if (!block) return;
    --s_Live;
    if (s_Mode == kDirect) {
      ::operator delete(block);
      return;
    }
    Node* node = static_cast<Node*>(block);
    node->next = s_Free;
    s_Free = node;
    if (s_Live == 0) ReleaseChunks();
  }

  // Blocks handed out and not yet freed (for the tests).
  static size_t LiveCount() { return s_Live; }

private:
  struct Node {
    Node* next;
  };
  static_assert(BlockSize >= sizeof(Node), "a record holds the free list's link");
  // A chunk starts with the link to the chunk before it.
  static const size_t kHeader = 16;
  static const size_t kChunkSize = 64 * 1024;
  static_assert(BlockSize + 16 <= kChunkSize - kHeader, "block too large for a chunk");

  // The first allocation decides how the pool works for the rest of the run.
  static void Decide() { s_Mode = CBlockPoolSettings::direct ? kDirect : kPooled; }

  static void NewChunk() {
    char* chunk = static_cast<char*>(::operator new(kChunkSize));
    *reinterpret_cast<char**>(chunk) = s_Chunks;
    s_Chunks = chunk;
    s_Next = chunk + kHeader;
    s_End = chunk + kChunkSize;
  }

  // Nothing is in use: keep the newest chunk, empty, and give the others back.
  static void ReleaseChunks() {
    if (!s_Chunks) return;
    char* older = *reinterpret_cast<char**>(s_Chunks);
    while (older) {
      char* next = *reinterpret_cast<char**>(older);
      ::operator delete(older);
      older = next;
    }
    *reinterpret_cast<char**>(s_Chunks) = nullptr;
    s_Free = nullptr;
    s_Next = s_Chunks + kHeader;
    s_End = s_Chunks + kChunkSize;
  }

  enum EMode : unsigned char { kPooled, kDirect, kUndecided };
  static inline Node* s_Free = nullptr;
  static inline char* s_Chunks = nullptr;
  static inline char* s_Next = nullptr;
  static inline char* s_End = nullptr;
  static inline size_t s_Live = 0;
  static inline EMode s_Mode = kUndecided;
};

// A standard allocator that takes single objects from the pool of their size (the nodes of
// a map) and arrays from the heap.
template <class T>
class CPoolAllocator {
public:
  typedef T value_type;
  CPoolAllocator() noexcept {}
  template <class U>
  CPoolAllocator(const CPoolAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n == 1) return static_cast<T*>(CBlockPool<PooledSize(sizeof(T))>::Allocate());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* block, size_t n) noexcept {
    if (n == 1) CBlockPool<PooledSize(sizeof(T))>::Free(block);
    else ::operator delete(block);
  }

  template <class U>
  bool operator==(const CPoolAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const CPoolAllocator<U>&) const noexcept {
    return false;
  }
};

}  // namespace NQuorvel
