// The program's allocator for small blocks. Texts, parameters, map entries and parse parts
// are many and small; a general heap (Wine's in particular) spends a few hundred
// instructions on each allocation and each release. Blocks up to kSmallBlockMax bytes come
// from size classes in 16-byte steps, each class a free list over 64 KB pages cut from one
// reserved address range; larger blocks, and small ones once the range is full, come from
// the C heap, those of 256 KB and more through a cache that keeps released ones for the next
// block of their size (LargeBlockCache.h). A pointer inside the range is a small block, any
// other the heap's, so every block can be freed without knowing which it is. Pages are never
// given back: a freed block waits on its class's free list for the next block of that class.
//
// Safe from every thread. The first thread to allocate (the engine's) works without locks;
// the others share a second set of classes with a lock each, held for a few instructions.
// The program's operator new and delete (GlobalNew.cpp) call these.
#pragma once

#include <cstddef>

const size_t kSmallBlockMax = 512;

// Null when no memory could be had (the caller decides how to fail).
void* SmallBlockAllocate(size_t size);
// Takes null, a small block or a heap block from SmallBlockAllocate.
void SmallBlockFree(void* block);

// From now on every block comes from the heap (for measuring against it); blocks already
// handed out are freed where they came from. Call before any other thread runs.
void SmallBlockUseHeapOnly(bool heapOnly);

// Allocations made since the start (small and large), counted while the lock is held, so
// nearly exact across threads.
unsigned long long SmallBlockAllocationCount();
