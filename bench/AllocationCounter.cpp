#include "bench/AllocationCounter.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

unsigned long long g_Allocations = 0;  // the benchmark runs on one thread

// The pool: one reserved address range, committed as it fills, cut into 64 KB pages that
// each serve one size class (16-byte steps up to 512 bytes); freed blocks go on their
// class's free list. A pointer inside the range is a pool block; any other is the heap's.
const size_t kPageBits = 16;
const size_t kPageSize = size_t(1) << kPageBits;
const size_t kRangeSize = size_t(64) << 30;  // address space only
const size_t kCommitStep = size_t(16) << 20;
const size_t kMaxPooled = 512;
const size_t kClasses = kMaxPooled / 16;

struct FreeBlock {
  FreeBlock* next;
};

char* g_Base = nullptr;
size_t g_Committed = 0;
size_t g_Used = 0;  // bytes of the range handed out as pages
unsigned char* g_PageClass = nullptr;  // class of each page
FreeBlock* g_Free[kClasses + 1] = {};
char* g_Bump[kClasses + 1] = {};
char* g_BumpEnd[kClasses + 1] = {};

void* PoolAllocate(size_t size) {
  const size_t cls = (size + 15) / 16;
  if (FreeBlock* block = g_Free[cls]) {
    g_Free[cls] = block->next;
    return block;
  }
  const size_t blockSize = cls * 16;
  if (g_Bump[cls] + blockSize > g_BumpEnd[cls]) {
    if (g_Used + kPageSize > kRangeSize) return nullptr;
    if (g_Used + kPageSize > g_Committed) {
      if (!VirtualAlloc(g_Base + g_Committed, kCommitStep, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
      g_Committed += kCommitStep;
    }
    g_Bump[cls] = g_Base + g_Used;
    g_BumpEnd[cls] = g_Bump[cls] + kPageSize;
    g_PageClass[g_Used >> kPageBits] = (unsigned char)cls;
    g_Used += kPageSize;
  }
  void* block = g_Bump[cls];
  g_Bump[cls] += blockSize;
  return block;
}

void* Allocate(std::size_t size) {
  ++g_Allocations;
  if (size == 0) size = 1;
  if (g_Base && size <= kMaxPooled)
    if (void* block = PoolAllocate(size)) return block;
  void* block = std::malloc(size);
  if (!block) std::abort();  // the benchmark cannot go on without memory
  return block;
}

void Free(void* block) {
  if (!block) return;
  char* p = static_cast<char*>(block);
  if (g_Base && p >= g_Base && p < g_Base + kRangeSize) {
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    const size_t cls = g_PageClass[size_t(p - g_Base) >> kPageBits];
    freed->next = g_Free[cls];
    g_Free[cls] = freed;
    return;
  }
  std::free(block);
}

}  // namespace

namespace NQuorvelBench {

unsigned long long AllocationCount() { return g_Allocations; }

bool EnablePoolAllocator() {
  if (g_Base) return true;
  void* range = VirtualAlloc(NULL, kRangeSize, MEM_RESERVE, PAGE_NOACCESS);
  unsigned char* classes = static_cast<unsigned char*>(std::calloc(kRangeSize >> kPageBits, 1));
  if (!range || !classes) return false;
  g_PageClass = classes;
  g_Base = static_cast<char*>(range);
  return true;
}

}  // namespace NQuorvelBench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
