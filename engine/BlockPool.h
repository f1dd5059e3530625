// Fixed-size blocks for the engine's most numerous small objects (parameters and the entries
// of their name maps, parse parts and their handle blocks): a freed block goes on a free list
// and the next object of that size takes it. Blocks are cut from chunks of 64 KB; when the
// last block of a pool is freed, every chunk but one goes back to the heap.
// One thread only, like the rest of the engine.
//
// Why pools on top of the small-block heap (foundation/SmallBlockHeap.h), which serves every
// other small block: not for time (with the heap below them, turning the pools off, the
// benchmark's --no-pools, changes no figure beyond its noise; on Wine's heap alone they halve
// the parse and XML times), but for memory. A pool gives its chunks back once its last record
// goes, where a freed small block only ever serves its own size class again, and packs
// records at 8 bytes (parameters: 56 instead of 64). When measured (parameters of 72 bytes
// instead of 80), the benchmark's private memory peaks were 109 MB instead of 179 MB
// (scaling to a million parameters), 54 instead of 90 (XML), 44 instead of 77 (parsing). And a pool can check its records in the fuzz build (below).
//
// Checked pools (the fuzz program's, and tests): a pool whose first record is taken while
// CBlockPoolSettings::enabled is set gives each record a header with the allocating call and a
// mark, fills a freed record with a pattern and holds it back in a bounded quarantine before
// the free list gets it; the pattern is checked when it leaves and by CheckReleasedPoolBlocks,
// and a broken one, or a record freed twice, goes to CBlockPoolSettings::onDamage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace NQuorvel {

struct CBlockPoolSettings {
  // Read by each pool at its first allocation; set them before the pools are used.
  static inline bool enabled = false;
  // Every record straight from operator new (for measuring the pools against it).
  static inline bool direct = false;
  // What was damaged ("a pool record", "a pool record released twice"), the record's size,
  // the offset of the first changed byte and the address the allocating call returns to.
  static inline void (*onDamage)(const char* what, size_t size, size_t offset,
                                 const void* site) = nullptr;
  static inline void (*checkers[64])() = {};
  static inline int checkerCount = 0;
};

// Checks the quarantine of every checked pool.
inline void CheckReleasedPoolBlocks() {
  for (int i = 0; i < CBlockPoolSettings::checkerCount; ++i) CBlockPoolSettings::checkers[i]();
}

// A block size that is a multiple of 16 keeps the heap's alignment; one that is only a
// multiple of 8 gives blocks aligned to 8, for objects that need no more (parameters).
constexpr size_t PooledSize(size_t size) { return (size + 15) / 16 * 16; }
constexpr size_t PooledSizeAlign8(size_t size) { return (size + 7) / 8 * 8; }

template <size_t BlockSize>
class CBlockPool {
public:
  static_assert(BlockSize % 8 == 0 && BlockSize > 0, "use PooledSize or PooledSizeAlign8");

  static void* Allocate() {
    if (s_Mode != kPooled) return AllocateOther(__builtin_return_address(0));
    ++s_Live;
    if (Node* node = s_Free) {
      s_Free = node->next;
      return node;
    }
    if (!s_Next || size_t(s_End - s_Next) < BlockSize)
      NewChunk();  // throws std::bad_alloc like new
    void* block = s_Next;
    s_Next += BlockSize;
    return block;
  }

  static void Free(void* block) {
    if (!block) return;
    if (s_Mode != kPooled) return FreeOther(block);
    Node* node = static_cast<Node*>(block);
    node->next = s_Free;
    s_Free = node;
    if (--s_Live == 0) ReleaseChunks();
  }

  // Blocks handed out and not yet freed (for the tests).
  static size_t LiveCount() { return s_Live; }

private:
  struct Node {
    Node* next;
  };
  // A chunk starts with the link to the chunk before it.
  static const size_t kHeader = 16;
  static const size_t kChunkSize = 64 * 1024;
  static_assert(BlockSize + 16 <= kChunkSize - kHeader, "block too large for a chunk");

  // A checked record: the header, then the caller's BlockSize bytes.
  struct CheckHeader {
    const void* site;
    uint64_t mark;
  };
  static const uint64_t kLiveMark = 0x4c4f4f5056494c45ull, kFreedMark = 0x4c4f4f5046524545ull;
  static const unsigned char kPattern = 0xDB;
  static const size_t kQuarantineRecords = 1024;

  static CheckHeader* HeaderOf(void* block) { return static_cast<CheckHeader*>(block) - 1; }

  // The first allocation decides how the pool works for the rest of the run.
  static void* AllocateOther(const void* site) {
    if (s_Mode == kUndecided) {
      s_Mode = CBlockPoolSettings::direct    ? kDirect
               : CBlockPoolSettings::enabled ? kChecked
                                             : kPooled;
      if (s_Mode == kChecked) {
        s_Stride = BlockSize + sizeof(CheckHeader);
        if (CBlockPoolSettings::checkerCount < 64)
          CBlockPoolSettings::checkers[CBlockPoolSettings::checkerCount++] = &CheckAll;
      }
      if (s_Mode == kPooled) return Allocate();
    }
    ++s_Live;
    if (s_Mode == kDirect) return ::operator new(BlockSize);
    if (Node* node = s_Free) {
      s_Free = node->next;
      return Hand(HeaderOf(node), sizeof(Node), site);
    }
    if (!s_Next || size_t(s_End - s_Next) < s_Stride) NewChunk();
    void* block = s_Next;
    s_Next += s_Stride;
    return Hand(static_cast<CheckHeader*>(block), 0, site);
  }

  static void FreeOther(void* block) {
    if (s_Mode == kDirect) {
      --s_Live;
      ::operator delete(block);
      return;
    }
    if (!Quarantine(block)) return;
    if (--s_Live == 0) ReleaseChunks();
  }
  static_assert(BlockSize >= sizeof(Node), "a record holds the free list's link");

  // A record from the free list (its pattern checked after the link) or a fresh one (a
  // checked chunk is cut from the pattern), marked live.
  static void* Hand(CheckHeader* header, size_t checkFrom, const void* site) {
    void* block = header + 1;
    CheckPattern(block, checkFrom);
    header->site = site;
    header->mark = kLiveMark;
    return block;
  }

  static void Damage(const char* what, size_t offset, void* block) {
    if (CBlockPoolSettings::onDamage)
      CBlockPoolSettings::onDamage(what, BlockSize, offset, HeaderOf(block)->site);
  }

  // False for a record that is not live (then nothing changes).
  static bool Quarantine(void* block) {
    CheckHeader* header = HeaderOf(block);
    if (header->mark != kLiveMark) {
      Damage(header->mark == kFreedMark ? "a pool record released twice"
                                        : "a pool record with a damaged header",
             0, block);
      return false;
    }
    header->mark = kFreedMark;
    std::memset(block, kPattern, BlockSize);
    if (s_QuarantineCount == kQuarantineRecords) Unquarantine();
    s_Quarantine[(s_QuarantineFirst + s_QuarantineCount++) % kQuarantineRecords] = block;
    return true;
  }

  // The oldest record leaves the quarantine, checked, for the free list.
  static void Unquarantine() {
    void* block = s_Quarantine[s_QuarantineFirst];
    s_QuarantineFirst = (s_QuarantineFirst + 1) % kQuarantineRecords;
    --s_QuarantineCount;
    CheckQuarantined(block);
    Node* node = static_cast<Node*>(block);
    node->next = s_Free;
    s_Free = node;
  }

  static void CheckQuarantined(void* block) {
    if (HeaderOf(block)->mark != kFreedMark) Damage("a pool record", 0, block);
    CheckPattern(block, 0);
  }

  // Reports the first byte from `from` on that no longer holds the pattern.
  static void CheckPattern(void* block, size_t from) {
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = from; i < BlockSize; ++i)
      if (bytes[i] != kPattern) {
        Damage("a pool record", i, block);
        return;
      }
  }

  static void CheckAll() {
    for (size_t k = 0; k < s_QuarantineCount; ++k)
      CheckQuarantined(s_Quarantine[(s_QuarantineFirst + k) % kQuarantineRecords]);
  }

  static void NewChunk() {
    char* chunk = static_cast<char*>(::operator new(kChunkSize));
    *reinterpret_cast<char**>(chunk) = s_Chunks;
    s_Chunks = chunk;
    s_Next = chunk + kHeader;
    s_End = chunk + kChunkSize;
    if (s_Mode == kChecked) std::memset(s_Next, kPattern, size_t(s_End - s_Next));
  }

  // Nothing is in use: keep the newest chunk, empty, and give the others back.
  static void ReleaseChunks() {
    if (!s_Chunks) return;
    while (s_QuarantineCount) Unquarantine();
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
    if (s_Mode == kChecked) std::memset(s_Next, kPattern, size_t(s_End - s_Next));
  }

  static inline Node* s_Free = nullptr;
  static inline char* s_Chunks = nullptr;
  static inline char* s_Next = nullptr;
  static inline char* s_End = nullptr;
  static inline size_t s_Live = 0;
  static inline size_t s_Stride = BlockSize;
  enum EMode : unsigned char { kPooled, kChecked, kDirect, kUndecided };
  static inline EMode s_Mode = kUndecided;
  static inline void* s_Quarantine[kQuarantineRecords] = {};
  static inline size_t s_QuarantineFirst = 0;
  static inline size_t s_QuarantineCount = 0;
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
