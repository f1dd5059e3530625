#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/Params.h"
#include "engine/Parser.h"
#include "foundation/SmallBlockHeap.h"

using namespace NQuorvel;

namespace {
typedef CBlockPool<48> CTestPool;  // a size no engine object uses
}  // namespace

TEST(BlockPool, FreedBlocksAreReusedAndChunksGoBackWhenAllAreFree) {
  ASSERT_EQ(CTestPool::LiveCount(), 0u);
  std::vector<void*> blocks;
  std::set<void*> distinct;
  for (int i = 0; i < 5000; ++i) {  // several chunks
    void* block = CTestPool::Allocate();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0xAB, 48);  // the whole block is the caller's
    blocks.push_back(block);
    distinct.insert(block);
  }
  EXPECT_EQ(distinct.size(), blocks.size());
  EXPECT_EQ(CTestPool::LiveCount(), 5000u);
  void* last = blocks.back();
  CTestPool::Free(last);
  EXPECT_EQ(CTestPool::Allocate(), last);  // the free list first
  for (void* block : blocks) CTestPool::Free(block);
  EXPECT_EQ(CTestPool::LiveCount(), 0u);
  CTestPool::Free(nullptr);
  EXPECT_EQ(CTestPool::LiveCount(), 0u);
  // Everything was given back but one empty chunk, which serves the next blocks.
  void* again = CTestPool::Allocate();
  EXPECT_NE(again, nullptr);
  CTestPool::Free(again);
}

TEST(BlockPool, MapsWithThePoolAllocatorBehaveLikeMaps) {
  std::map<int, int, std::less<int>, CPoolAllocator<std::pair<const int, int> > > a, b;
  for (int i = 0; i < 3000; ++i) a[i * 7 % 3001] = i;
  EXPECT_EQ(a.size(), 3000u);
  b.swap(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.begin()->first, 0);
  for (int i = 0; i < 3000; i += 2) b.erase(i * 7 % 3001);
  EXPECT_EQ(b.size(), 1500u);
  std::vector<int, CPoolAllocator<int> > array(100, 5);  // arrays come from the heap
  EXPECT_EQ(array[99], 5);
}

// Parameters, their name entries and parse parts all go back to their pools.
TEST(BlockPool, TreesAndPartsReturnEveryBlock) {
  typedef CBlockPool<PooledSizeAlign8(sizeof(CParam))> CParamPool;
  const size_t before = CParamPool::LiveCount();
  {
    CParam root;
    for (int i = 0; i < 2000; ++i) root.AddChild()->AddChild()->SetValue(L"v");
    CParam copy(root);
    EXPECT_EQ(CParamPool::LiveCount(), before + 8000);
    delete root.GetChildAt(5, false);
    EXPECT_EQ(CParamPool::LiveCount(), before + 7998);
  }
  EXPECT_EQ(CParamPool::LiveCount(), before);

  typedef CBlockPool<PooledSizeAlign8(sizeof(CParsePart))> CPartPool;
  const size_t parts = CPartPool::LiveCount();
  {
    CParser parser;
    ASSERT_FALSE(parser.Parse(L"a<#f x:(g y:\"1\")#>b", L"").IsNotEmpty());
    EXPECT_EQ(CPartPool::LiveCount(), parts + 7);  // root, 'a', f, x, g, y, 'b'
  }
  EXPECT_EQ(CPartPool::LiveCount(), parts);
}

// Sizes no engine object uses on either build (a parse part is 80 bytes on the 32-bit one).
typedef CBlockPool<264> CDirectPool;
typedef CBlockPool<272> CPooledPool;

// A pool whose first record is taken while direct is set takes every record from operator new
// (one allocation each) and gives it back at once, for the rest of the run; a pool decided
// before keeps its chunks. What the checked builds' guarded allocator relies on.
TEST(BlockPool, DirectPoolsTakeEachRecordFromOperatorNew) {
  void* pooled = CPooledPool::Allocate();  // decided pooled
  CBlockPoolSettings::direct = true;
  void* first = CDirectPool::Allocate();  // decided direct
  CBlockPoolSettings::direct = false;
  std::vector<void*> records;
  records.reserve(100);
  unsigned long long before = SmallBlockAllocationCount();
  for (int i = 0; i < 100; ++i) records.push_back(CDirectPool::Allocate());
  EXPECT_EQ(SmallBlockAllocationCount() - before, 100u);
  EXPECT_EQ(CDirectPool::LiveCount(), 101u);
  for (void* record : records) std::memset(record, 0x5A, 264);  // the whole record is the caller's
  for (void* record : records) CDirectPool::Free(record);
  CDirectPool::Free(first);
  EXPECT_EQ(CDirectPool::LiveCount(), 0u);

  CBlockPoolSettings::direct = true;
  before = SmallBlockAllocationCount();
  records.clear();
  for (int i = 0; i < 100; ++i) records.push_back(CPooledPool::Allocate());
  EXPECT_LE(SmallBlockAllocationCount() - before, 1u);  // at most a chunk
  CBlockPoolSettings::direct = false;
  for (void* record : records) CPooledPool::Free(record);
  CPooledPool::Free(pooled);
  EXPECT_EQ(CPooledPool::LiveCount(), 0u);
}
