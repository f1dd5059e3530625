// CLargeBlockCache: large heap blocks kept after their release for the next request of the
// same size. Wine's heap maps each large block afresh and unmaps it at release, so a text
// growing by doubling meets fresh zeroed pages, one page fault each, at every run; a kept
// block serves the next block of its size without them.
//
// Contract: blocks are identified by their start and their whole size in bytes, at least kMin
// and a multiple of kStep (RoundUp). A block is handed back only for a request of exactly its
// size. Kept blocks are given back (through the function the cache was made with) as fresh
// memory is needed: the smaller ones when a larger block is asked for and none is kept, all of
// them at ReleaseAll. What is kept stays within kBudget bytes and kMaxBlocks blocks, the most
// the program holds beyond what it uses (in the 32-bit build also address space); a larger
// budget would keep more of a long loop's output for the next run, but raise the peak where a
// freed block waits while its successor fills.
//
// Safe from every thread: one lock, held while the list changes, never while a block is given
// back. Constant-initialised, so a static cache works before any constructor runs.
#pragma once

#include <cstddef>

#include "foundation/SpinLock.h"

class CLargeBlockCache {
public:
  typedef void (*CRelease)(void* block);

  static constexpr size_t kMin = size_t(256) << 10;
  static constexpr size_t kStep = size_t(64) << 10;
  static constexpr size_t kMaxBlocks = 16;
  static constexpr size_t kBudget = sizeof(void*) >= 8 ? size_t(32) << 20 : size_t(16) << 20;

  constexpr explicit CLargeBlockCache(CRelease release) : m_Release(release) {}

  // bytes (at least kMin, at most SIZE_MAX - kStep) rounded up to a multiple of kStep.
  static size_t RoundUp(size_t bytes) { return (bytes + kStep - 1) & ~(kStep - 1); }

  // A kept block of exactly bytes, off the list; else null, after giving back the kept blocks
  // smaller than bytes (a larger block is about to be made).
  void* Take(size_t bytes);
  // Keeps a released block of bytes; false when the list is full or over the budget (the
  // caller then gives the block back itself).
  bool Keep(void* block, size_t bytes);
  // Gives back every kept block.
  void ReleaseAll();

private:
  struct CKept {
    void* block;
    size_t bytes;
  };

  // Takes the kept blocks smaller than limit off the list (all of them for SIZE_MAX), then
  // gives them back.
  void ReleaseSmallerThan(size_t limit);

  CRelease m_Release;
  CSpinLock m_Lock;
  size_t m_Count = 0;
  size_t m_Bytes = 0;
  CKept m_Kept[kMaxBlocks] = {};
};
