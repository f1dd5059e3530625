#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/Params.h"
#include "engine/Parser.h"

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

namespace {

struct CDamage {
  std::string what;
  size_t size = 0, offset = 0;
  const void* site = nullptr;
  int count = 0;
} g_Damage;

void NoteDamage(const char* what, size_t size, size_t offset, const void* site) {
  g_Damage.what = what;
  g_Damage.size = size;
  g_Damage.offset = offset;
  g_Damage.site = site;
  ++g_Damage.count;
}

// A size no engine object uses on either build (a parse part is 80 bytes on the 32-bit
// one), checked from its first record.
const size_t kCheckedSize = 264;
typedef CBlockPool<kCheckedSize> CCheckedPool;

}  // namespace

// A checked pool: a record written after its release is reported when it leaves the
// quarantine or at a check of all, with the record's size, the offset and the allocating
// call; a second release is reported and changes nothing; intact records are reused.
TEST(BlockPool, CheckedPoolsFindWritesIntoReleasedRecords) {
  CBlockPoolSettings::enabled = true;
  CBlockPoolSettings::onDamage = &NoteDamage;
  void* kept = CCheckedPool::Allocate();
  CBlockPoolSettings::enabled = false;
  std::memset(kept, 0x11, kCheckedSize);
  unsigned char* record = static_cast<unsigned char*>(CCheckedPool::Allocate());
  CCheckedPool::Free(record);
  CheckReleasedPoolBlocks();
  EXPECT_EQ(g_Damage.count, 0);
  record[37] = 1;
  CheckReleasedPoolBlocks();
  EXPECT_EQ(g_Damage.count, 1);
  EXPECT_EQ(g_Damage.what, "a pool record");
  EXPECT_EQ(g_Damage.size, kCheckedSize);
  EXPECT_EQ(g_Damage.offset, 37u);
  EXPECT_NE(g_Damage.site, nullptr);
  record[37] = 0xDB;  // the pattern again
  CCheckedPool::Free(record);
  EXPECT_EQ(g_Damage.count, 2);
  EXPECT_EQ(g_Damage.what, "a pool record released twice");
  EXPECT_EQ(CCheckedPool::LiveCount(), 1u);
  // Released records wait in the quarantine before they are handed out again.
  std::set<void*> handed;
  for (int i = 0; i < 3000; ++i) {
    void* block = CCheckedPool::Allocate();
    handed.insert(block);
    CCheckedPool::Free(block);
  }
  EXPECT_GT(handed.size(), 1000u);
  EXPECT_EQ(g_Damage.count, 2);
  CCheckedPool::Free(kept);
  EXPECT_EQ(CCheckedPool::LiveCount(), 0u);
  CBlockPoolSettings::onDamage = nullptr;
}
