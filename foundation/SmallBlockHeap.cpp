#include "foundation/SmallBlockHeap.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>

#include "foundation/LargeBlockCache.h"
#include "foundation/SpinLock.h"

namespace {

const size_t kPageBits = 16;
const size_t kPageSize = size_t(1) << kPageBits;
const size_t kCommitStep = size_t(1) << 20;
const size_t kClassCount = kSmallBlockMax / 16;

struct CFreeBlock {
  CFreeBlock* next;
};

// One size class of one side; padded so that two classes never share a cache line.
struct alignas(64) CSizeClass {
  CSpinLock lock;  // the shared side's only
  CFreeBlock* free = nullptr;
  char* next = nullptr;  // the rest of the page being cut
  char* end = nullptr;
  unsigned long long count = 0;
  // The owner's side only: blocks other threads freed, taken over when the list is empty.
  std::atomic<CFreeBlock*> remote{nullptr};
};

// The calling thread's id, read from its thread block (the id field of the client id) without
// a call.
inline DWORD CurrentThreadId() {
  DWORD id;
#if defined(__x86_64__)
  __asm__("movl %%gs:0x48, %0" : "=r"(id));
  return id;
#elif defined(__i386__)
  __asm__("movl %%fs:0x24, %0" : "=r"(id));
  return id;
#else
  return GetCurrentThreadId();
#endif
}

enum EState { StateUnset = 0, StateStarting = 1, StateReady = 2, StateHeapOnly = 3 };

std::atomic<int> g_State{StateUnset};
std::atomic<char*> g_Base{nullptr};  // set once, before the state is ready
size_t g_RangeSize = 0;
unsigned char* g_PageClass = nullptr;  // the class of each page handed out
CSpinLock g_RangeLock;                 // guards the two figures below
size_t g_Used = 0;                     // bytes of the range handed out as pages
size_t g_Committed = 0;
std::atomic<unsigned long long> g_HeapCount{0};
// Two sides: the thread that allocated first (the engine's) takes and frees its blocks
// without any lock; every other thread goes through the shared side's locks. A page belongs
// to one side (kSharedPage in its class byte).
const unsigned char kSharedPage = 0x80;
DWORD g_Owner = 0;
CSizeClass g_Owned[kClassCount + 1];  // index = size in 16-byte units, 0 unused
CSizeClass g_Shared[kClassCount + 1];

// Reserves address space only; a 32-bit process has little of it, so it asks for less.
void Start() {
  int expected = StateUnset;
  if (!g_State.compare_exchange_strong(expected, StateStarting, std::memory_order_acq_rel)) return;
  g_Owner = CurrentThreadId();
  static const size_t kMB = size_t(1) << 20;
  static const size_t kSizes[] = {sizeof(void*) >= 8 ? size_t(64) << 30 : 512 * kMB, 256 * kMB,
                                  64 * kMB};
  for (size_t size : kSizes) {
    void* range = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (!range) continue;
    unsigned char* classes = static_cast<unsigned char*>(std::calloc(size >> kPageBits, 1));
    if (!classes) {
      VirtualFree(range, 0, MEM_RELEASE);
      break;
    }
    g_PageClass = classes;
    g_RangeSize = size;
    g_Base.store(static_cast<char*>(range), std::memory_order_release);
    g_State.store(StateReady, std::memory_order_release);
    return;
  }
  g_State.store(StateHeapOnly, std::memory_order_release);
}

void ReleaseAllKept();

// A fresh page for the class; false when the range is full or cannot be committed.
bool NewPage(CSizeClass& sizeClass, unsigned char pageClass) {
  char* base = g_Base.load(std::memory_order_relaxed);
  bool committed = false;
  g_RangeLock.Lock();
  bool ok = g_Used + kPageSize <= g_RangeSize;
  if (ok && g_Used + kPageSize > g_Committed) {
    const size_t step =
        g_RangeSize - g_Committed < kCommitStep ? g_RangeSize - g_Committed : kCommitStep;
    ok = VirtualAlloc(base + g_Committed, step, MEM_COMMIT, PAGE_READWRITE) != nullptr;
    if (ok) g_Committed += step;
    committed = ok;
  }
  size_t page = 0;
  if (ok) {
    page = g_Used;
    g_Used += kPageSize;
  }
  g_RangeLock.Unlock();
  if (committed) ReleaseAllKept();
  if (!ok) return false;
  g_PageClass[page >> kPageBits] = pageClass;
  sizeClass.next = base + page;
  sizeClass.end = base + page + kPageSize;
  return true;
}

// The C heap aligns to max_align_t: 16 bytes in the 64-bit build but only 8 in the 32-bit
// one, where operator new still promises 16 (__STDCPP_DEFAULT_NEW_ALIGNMENT__), as the
// small blocks give. There the heap's blocks are asked for with that alignment.
const bool kHeapAligns16 = alignof(std::max_align_t) >= 16;

// Every heap block starts with a header of 16 bytes (the alignment stays) holding its size,
// header included, so that a large block can be kept when it is released (LargeBlockCache.h).
const size_t kHeader = 16;

size_t& BlockBytes(char* base) { return *reinterpret_cast<size_t*>(base); }

void ReleaseBase(void* base) {
  if (kHeapAligns16) std::free(base);
  else _aligned_free(base);
}

// Released large blocks wait here for the next request of their size.
CLargeBlockCache g_Kept(&ReleaseBase);

void ReleaseAllKept() { g_Kept.ReleaseAll(); }

// Large blocks are kept and reused only with the small blocks in use: heap-only runs
// measure the heap alone.
bool KeepsLargeBlocks() { return g_State.load(std::memory_order_relaxed) == StateReady; }

void* HeapAllocate(size_t size) {
  g_HeapCount.fetch_add(1, std::memory_order_relaxed);
  if (size > ~size_t(0) - kHeader - CLargeBlockCache::kStep) return nullptr;
  size_t bytes = size + kHeader;
  if (bytes >= CLargeBlockCache::kMin) {
    bytes = CLargeBlockCache::RoundUp(bytes);
    if (KeepsLargeBlocks())
      if (void* base = g_Kept.Take(bytes)) return static_cast<char*>(base) + kHeader;
  }
  char* base = static_cast<char*>(kHeapAligns16 ? std::malloc(bytes) : _aligned_malloc(bytes, 16));
  if (!base) return nullptr;
  BlockBytes(base) = bytes;
  return base + kHeader;
}

void HeapRelease(void* block) {
  char* base = static_cast<char*>(block) - kHeader;
  const size_t bytes = BlockBytes(base);
  if (bytes >= CLargeBlockCache::kMin && KeepsLargeBlocks() && g_Kept.Keep(base, bytes)) return;
  ReleaseBase(base);
}

// Cuts a block from the class's free list or page; null when the range is full.
void* TakeBlock(CSizeClass& sizeClass, size_t cls, unsigned char pageClass) {
  void* block = nullptr;
  if (CFreeBlock* freed = sizeClass.free) {
    sizeClass.free = freed->next;
    block = freed;
  } else if (sizeClass.next != sizeClass.end || NewPage(sizeClass, pageClass)) {
    block = sizeClass.next;
    sizeClass.next += cls * 16;
    // A page holds a whole number of blocks only for some classes: drop the tail.
    if (size_t(sizeClass.end - sizeClass.next) < cls * 16) sizeClass.next = sizeClass.end;
  }
  if (block) ++sizeClass.count;
  return block;
}

}  // namespace

void* SmallBlockAllocate(size_t size) {
  int state = g_State.load(std::memory_order_acquire);
  if (state == StateUnset) {
    Start();
    state = g_State.load(std::memory_order_acquire);
  }
  if (state != StateReady || size > kSmallBlockMax) return HeapAllocate(size);
  const size_t cls = size ? (size + 15) / 16 : 1;
  void* block;
  if (CurrentThreadId() == g_Owner) {
    CSizeClass& sizeClass = g_Owned[cls];
    if (!sizeClass.free && sizeClass.remote.load(std::memory_order_relaxed))
      sizeClass.free = sizeClass.remote.exchange(nullptr, std::memory_order_acquire);
    block = TakeBlock(sizeClass, cls, static_cast<unsigned char>(cls));
  } else {
    CSizeClass& sizeClass = g_Shared[cls];
    sizeClass.lock.Lock();
    block = TakeBlock(sizeClass, cls, static_cast<unsigned char>(cls | kSharedPage));
    sizeClass.lock.Unlock();
  }
  return block ? block : HeapAllocate(size);
}

void SmallBlockFree(void* block) {
  if (!block) return;
  char* p = static_cast<char*>(block);
  char* base = g_Base.load(std::memory_order_acquire);
  if (!base || p < base || size_t(p - base) >= g_RangeSize) {
    HeapRelease(block);
    return;
  }
  const unsigned char pageClass = g_PageClass[size_t(p - base) >> kPageBits];
  CFreeBlock* freed = static_cast<CFreeBlock*>(block);
  if (pageClass & kSharedPage) {
    CSizeClass& sizeClass = g_Shared[pageClass & ~kSharedPage];
    sizeClass.lock.Lock();
    freed->next = sizeClass.free;
    sizeClass.free = freed;
    sizeClass.lock.Unlock();
    return;
  }
  CSizeClass& sizeClass = g_Owned[pageClass];
  if (CurrentThreadId() == g_Owner) {
    freed->next = sizeClass.free;
    sizeClass.free = freed;
    return;
  }
  // Another thread's release of an owned block: pushed where the owner picks it up.
  CFreeBlock* head = sizeClass.remote.load(std::memory_order_relaxed);
  do {
    freed->next = head;
  } while (!sizeClass.remote.compare_exchange_weak(head, freed, std::memory_order_release,
                                                   std::memory_order_relaxed));
}

void SmallBlockUseHeapOnly(bool heapOnly) {
  if (heapOnly) {
    Start();
    g_State.store(StateHeapOnly, std::memory_order_release);
  } else if (g_Base.load(std::memory_order_acquire)) {
    g_State.store(StateReady, std::memory_order_release);
  }
}

unsigned long long SmallBlockAllocationCount() {
  unsigned long long total = g_HeapCount.load(std::memory_order_relaxed);
  for (CSizeClass& sizeClass : g_Owned) total += sizeClass.count;  // exact on the owner's thread
  for (CSizeClass& sizeClass : g_Shared) {
    sizeClass.lock.Lock();
    total += sizeClass.count;
    sizeClass.lock.Unlock();
  }
  return total;
}
