// The program's small-block allocator and its memmove.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/LargeBlockCache.h"
#include "foundation/MemoryCopy.h"
#include "foundation/SmallBlockHeap.h"

namespace {

// A byte-at-a-time reference, through a copy, so it is right for every overlap.
void ReferenceMove(unsigned char* dst, const unsigned char* src, size_t n) {
  std::vector<unsigned char> copy(src, src + n);
  for (size_t i = 0; i < n; ++i) dst[i] = copy[i];
}

}  // namespace

// Every length up to well past the wide paths, at every relative offset of source and
// destination in one buffer, both directions of overlap and apart; with the C runtime's
// copy switched on, the same holds.
static void ExpectMemmoveMatchesByteCopyForEveryOverlap() {
  const size_t kSize = 4200;
  static const size_t kLengths[] = {0,   1,   2,   3,   4,    7,    8,    9,    15,  16,  17,
                                    31,  32,  33,  63,  64,   65,   95,   96,   97,  100, 127,
                                    128, 129, 200, 300, 2015, 2047, 2048, 2049, 4100};
  static unsigned char actual[kSize], expected[kSize];
  for (size_t n : kLengths) {
    const size_t step = n < 20 ? 1 : n < 400 ? 7 : 61;
    for (size_t from = 0; from + n <= kSize && from < n + 80; from += step) {
      for (size_t to = 0; to + n <= kSize && to < n + 80; to += step + 2) {
        for (size_t i = 0; i < kSize; ++i) actual[i] = expected[i] = (unsigned char)(i * 7 + 3);
        void* volatile result = memmove(actual + to, actual + from, n);
        ReferenceMove(expected + to, expected + from, n);
        ASSERT_EQ(result, actual + to);
        ASSERT_EQ(0, std::memcmp(actual, expected, kSize))
            << "n " << n << " from " << from << " to " << to;
      }
    }
  }
}

TEST(MemoryCopy, MemmoveMatchesByteCopyForEveryOverlap) {
  ExpectMemmoveMatchesByteCopyForEveryOverlap();
  ASSERT_TRUE(UseRuntimeMemoryCopy(true));
  ExpectMemmoveMatchesByteCopyForEveryOverlap();
  UseRuntimeMemoryCopy(false);
}

// The program's copy is the one linked, under both names, not the C runtime's.
TEST(MemoryCopy, TheProgramsCopyIsTheOneLinked) {
  void* (*volatile linkedMemmove)(void*, const void*, size_t) = &memmove;
  void* (*volatile linkedMemcpy)(void*, const void*, size_t) = &memcpy;
  EXPECT_EQ(reinterpret_cast<void*>(linkedMemmove), reinterpret_cast<void*>(&QuorvelMemmove));
  EXPECT_EQ(reinterpret_cast<void*>(linkedMemcpy), reinterpret_cast<void*>(&QuorvelMemmove));
}

TEST(MemoryCopy, MemcpyOfLargeBlocks) {
  std::vector<unsigned char> src(3 * 1024 * 1024 + 5), dst(src.size() + 16, 0xEE);
  for (size_t i = 0; i < src.size(); ++i) src[i] = (unsigned char)(i * 31 + (i >> 8));
  std::memcpy(dst.data() + 3, src.data(), src.size());
  EXPECT_EQ(0, std::memcmp(dst.data() + 3, src.data(), src.size()));
  EXPECT_EQ(0xEE, dst[2]);
  EXPECT_EQ(0xEE, dst[src.size() + 3]);
}

// Runs the routine on one thread per record, waits for all of them and expects each
// record's ok.
template <typename Args>
void RunOnThreads(LPTHREAD_START_ROUTINE run, Args* args, int count) {
  std::vector<HANDLE> threads;
  for (int t = 0; t < count; ++t) {
    HANDLE thread = CreateThread(nullptr, 0, run, &args[t], 0, nullptr);
    ASSERT_NE(thread, nullptr);
    threads.push_back(thread);
  }
  WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, INFINITE);
  for (int t = 0; t < count; ++t) {
    CloseHandle(threads[size_t(t)]);
    EXPECT_TRUE(args[t].ok) << t;
  }
}

// Blocks of every class size and around the limit are distinct, aligned, writable to their
// full size and reusable after release.
TEST(SmallBlockHeap, BlocksAreAlignedDistinctAndReused) {
  std::vector<std::pair<unsigned char*, size_t> > blocks;
  std::set<void*> seen;
  for (size_t size = 0; size <= kSmallBlockMax + 40; ++size) {
    for (int k = 0; k < 3; ++k) {
      unsigned char* block = static_cast<unsigned char*>(SmallBlockAllocate(size));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(uintptr_t(block) % 16, 0u) << size;
      EXPECT_TRUE(seen.insert(block).second) << size;
      std::memset(block, int(size & 0xFF), size);
      blocks.push_back({block, size});
    }
  }
  for (auto& block : blocks)
    for (size_t i = 0; i < block.second; ++i)
      ASSERT_EQ(block.first[i], (unsigned char)(block.second & 0xFF));
  void* last = blocks.back().first;
  for (auto& block : blocks) SmallBlockFree(block.first);
  SmallBlockFree(nullptr);
  // A freed small block is handed out again for its class.
  void* again = SmallBlockAllocate(24);
  void* other = SmallBlockAllocate(24);
  EXPECT_TRUE(seen.count(again) && seen.count(other));
  SmallBlockFree(again);
  SmallBlockFree(other);
  (void)last;
}

TEST(SmallBlockHeap, CountsAllocations) {
  const unsigned long long before = SmallBlockAllocationCount();
  void* small = SmallBlockAllocate(10);
  void* large = SmallBlockAllocate(100000);
  EXPECT_EQ(SmallBlockAllocationCount() - before, 2u);
  SmallBlockFree(small);
  SmallBlockFree(large);
}

// Several threads allocating and freeing blocks of mixed sizes, some freed by another thread
// than the one that made them; every block keeps its contents.
TEST(SmallBlockHeap, ThreadsShareItSafely) {
  const int kThreads = 6, kRounds = 20000;
  struct CShared {
    volatile LONG handedOver = 0;
    void* slots[6][64] = {};
  } shared;
  struct CArgs {
    CShared* shared;
    int index;
    bool ok;
  } args[kThreads];
  // A thread routine must be declared WINAPI for the 32-bit target: no lambda.
  struct CWorker {
    static DWORD WINAPI Run(LPVOID p) {
      CArgs& a = *static_cast<CArgs*>(p);
      a.ok = true;
      std::vector<std::pair<unsigned char*, size_t> > mine;
      for (int r = 0; r < kRounds; ++r) {
        const size_t size = size_t((r * 37 + a.index * 11) % 600);
        unsigned char* block = static_cast<unsigned char*>(SmallBlockAllocate(size));
        if (!block) {
          a.ok = false;
          break;
        }
        std::memset(block, a.index + 1, size);
        mine.push_back({block, size});
        if (mine.size() > 50 || r % 3 == 0) {
          auto victim = mine[size_t(r) % mine.size()];
          for (size_t i = 0; i < victim.second; ++i)
            if (victim.first[i] != a.index + 1) a.ok = false;
          mine.erase(mine.begin() + std::ptrdiff_t(size_t(r) % mine.size()));
          // Half of the releases go through another thread's slot.
          void* previous = InterlockedExchangePointer(
              &a.shared->slots[(a.index + 1) % kThreads][r % 64], r % 2 ? victim.first : nullptr);
          if (r % 2 == 0) SmallBlockFree(victim.first);
          SmallBlockFree(previous);
        }
      }
      for (auto& block : mine) SmallBlockFree(block.first);
      return 0;
    }
  };
  for (int t = 0; t < kThreads; ++t) args[t] = {&shared, t, false};
  RunOnThreads(CWorker::Run, args, kThreads);
  for (auto& row : shared.slots)
    for (void* block : row) SmallBlockFree(block);
}

// Large blocks around the size where they start to be kept: aligned, distinct while live,
// writable to their full size; a released one comes back for a request of its size, and
// holds what is written into it then.
TEST(SmallBlockHeap, LargeBlocksAreKeptForTheirSize) {
  const size_t sizes[] = {(size_t(256) << 10) - 17, (size_t(256) << 10) - 16,
                          size_t(256) << 10,        size_t(1) << 20,
                          (size_t(1) << 20) + 1,    (size_t(3) << 20) + 5};
  std::vector<unsigned char*> blocks;
  for (size_t size : sizes) {
    unsigned char* block = static_cast<unsigned char*>(SmallBlockAllocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(uintptr_t(block) % 16, 0u) << size;
    std::memset(block, int(size & 0xFF), size);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t k = 0; k < sizes[i]; k += 4093)
      ASSERT_EQ(blocks[i][k], (unsigned char)(sizes[i] & 0xFF));
    ASSERT_EQ(blocks[i][sizes[i] - 1], (unsigned char)(sizes[i] & 0xFF));
    for (size_t j = 0; j < i; ++j) EXPECT_NE(blocks[i], blocks[j]);
  }
  unsigned char* released = blocks[3];
  SmallBlockFree(released);
  unsigned char* again = static_cast<unsigned char*>(SmallBlockAllocate(sizes[3]));
  EXPECT_EQ(again, released);
  std::memset(again, 0x5A, sizes[3]);
  EXPECT_EQ(blocks[4][0], (unsigned char)(sizes[4] & 0xFF));  // its neighbour untouched
  blocks[3] = again;
  for (unsigned char* block : blocks) SmallBlockFree(block);
}

namespace {
std::vector<void*> g_GivenBack;
void NoteGivenBack(void* block) { g_GivenBack.push_back(block); }
}  // namespace

// The cache's contract on stand-in blocks (only their addresses are used): a block comes back
// only for its exact size; a request that finds none gives back the smaller kept blocks and
// keeps the larger; the list and the budget bound what is kept; ReleaseAll gives back the rest.
TEST(LargeBlockCache, KeepsWithinItsBoundsAndGivesBackTheSmaller) {
  static CLargeBlockCache cache(&NoteGivenBack);
  static char blocks[CLargeBlockCache::kMaxBlocks + 2];
  g_GivenBack.clear();
  const size_t kMin = CLargeBlockCache::kMin, kStep = CLargeBlockCache::kStep;
  EXPECT_EQ(CLargeBlockCache::RoundUp(kMin + 1), kMin + kStep);
  EXPECT_EQ(CLargeBlockCache::RoundUp(kMin), kMin);

  ASSERT_TRUE(cache.Keep(&blocks[0], kMin));
  ASSERT_TRUE(cache.Keep(&blocks[1], kMin + kStep));
  ASSERT_TRUE(cache.Keep(&blocks[2], kMin + 4 * kStep));
  EXPECT_EQ(cache.Take(kMin + kStep), &blocks[1]);
  EXPECT_EQ(cache.Take(kMin + kStep), nullptr);  // taken; the smaller one goes back
  EXPECT_EQ(g_GivenBack, std::vector<void*>{&blocks[0]});
  EXPECT_EQ(cache.Take(kMin + 4 * kStep), &blocks[2]);  // the larger one stayed

  // The budget: a block that would pass it is refused, one that fits is still kept.
  ASSERT_TRUE(cache.Keep(&blocks[3], CLargeBlockCache::kBudget - kMin));
  EXPECT_FALSE(cache.Keep(&blocks[4], kMin + kStep));
  EXPECT_TRUE(cache.Keep(&blocks[5], kMin));
  cache.ReleaseAll();
  EXPECT_EQ(g_GivenBack, (std::vector<void*>{&blocks[0], &blocks[3], &blocks[5]}));

  // The list: kMaxBlocks blocks at the most.
  g_GivenBack.clear();
  for (size_t i = 0; i < CLargeBlockCache::kMaxBlocks; ++i)
    ASSERT_TRUE(cache.Keep(&blocks[i], kMin)) << i;
  EXPECT_FALSE(cache.Keep(&blocks[CLargeBlockCache::kMaxBlocks], kMin));
  cache.ReleaseAll();
  EXPECT_EQ(g_GivenBack.size(), CLargeBlockCache::kMaxBlocks);
  EXPECT_EQ(cache.Take(kMin), nullptr);
}

// Threads making and releasing large blocks of a few sizes, half of the releases through
// another thread: no block is handed out twice while in use, each keeps what its owner wrote.
TEST(SmallBlockHeap, ThreadsShareLargeBlocksSafely) {
  const int kThreads = 4, kRounds = 300;
  struct CArgs {
    void** slots;  // one per thread: a block the next thread releases
    int index;
    bool ok;
  } args[kThreads];
  void* slots[kThreads] = {};
  struct CBlock {
    unsigned char* data;
    size_t size;
    unsigned char tag;
    bool Intact() const {
      for (size_t k = 0; k < size; k += 997)
        if (data[k] != tag) return false;
      return data[size - 1] == tag;
    }
  };
  struct CWorker {
    static DWORD WINAPI Run(LPVOID p) {
      CArgs& a = *static_cast<CArgs*>(p);
      a.ok = true;
      const size_t sizes[] = {size_t(300) << 10, size_t(1) << 20, (size_t(2) << 20) + 48};
      std::vector<CBlock> mine;
      for (int r = 0; r < kRounds && a.ok; ++r) {
        CBlock block = {nullptr, sizes[size_t(r + a.index) % 3],
                        (unsigned char)(a.index * 64 + r % 64)};
        block.data = static_cast<unsigned char*>(SmallBlockAllocate(block.size));
        if (!block.data) {
          a.ok = false;
          break;
        }
        std::memset(block.data, block.tag, block.size);
        mine.push_back(block);
        if (mine.size() < 3) continue;
        const size_t pick = size_t(r) % mine.size();
        const CBlock victim = mine[pick];
        mine.erase(mine.begin() + std::ptrdiff_t(pick));
        if (!victim.Intact()) a.ok = false;
        void* released = victim.data;
        if (r % 2 == 0)
          released = InterlockedExchangePointer(&a.slots[(a.index + 1) % kThreads], released);
        SmallBlockFree(released);
      }
      for (const CBlock& block : mine) {
        if (!block.Intact()) a.ok = false;
        SmallBlockFree(block.data);
      }
      return 0;
    }
  };
  for (int t = 0; t < kThreads; ++t) args[t] = {slots, t, false};
  RunOnThreads(CWorker::Run, args, kThreads);
  for (void* block : slots) SmallBlockFree(block);
}

// While heap-only, every block comes from the heap; blocks from before are still freed
// where they came from.
TEST(SmallBlockHeap, HeapOnlySwitch) {
  void* before = SmallBlockAllocate(32);
  SmallBlockUseHeapOnly(true);
  void* during = SmallBlockAllocate(32);
  ASSERT_NE(during, nullptr);
  SmallBlockFree(before);
  SmallBlockUseHeapOnly(false);
  SmallBlockFree(during);
  void* after = SmallBlockAllocate(32);
  EXPECT_NE(after, nullptr);
  SmallBlockFree(after);
}
