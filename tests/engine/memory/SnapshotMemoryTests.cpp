// Loop snapshots when memory runs out: this program's operator new fails on request, and a
// block it releases is filled with a pattern and never reused, so a snapshot that is gone but
// still listed would be read as garbage (and fault) instead of passing unnoticed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/ParamSnapshot.h"
#include "engine/Params.h"
#include "tests/fuzz/ReplacedNew.h"

using namespace NQuorvel;

namespace {

long g_FailIn = -1;  // the allocation (counted from 0) that throws; -1: none

}  // namespace

void* ReplacedAllocate(size_t size, const void*) {
  if (g_FailIn == 0) {
    g_FailIn = -1;
    throw std::bad_alloc();
  }
  if (g_FailIn > 0) --g_FailIn;
  size_t* block = static_cast<size_t*>(std::malloc(size + 16));
  if (!block) throw std::bad_alloc();
  block[0] = size;
  return block + 2;
}

void ReplacedRelease(void* p) noexcept {
  if (!p) return;
  size_t* block = static_cast<size_t*>(p) - 2;
  std::memset(p, 0xDD, block[0]);  // kept, and unlike anything live
}

namespace {

void Fill(CParam& param, int count) {
  for (int i = 0; i < count; ++i)
    param.FindChildByName(L"c" + std::to_wstring(i), true)->SetValue(std::to_wstring(i));
}

// A snapshot of the list, then an edit of it: the snapshot still lists the children as they
// were, and nothing is left waiting afterwards.
void ExpectSnapshotsWork() {
  CParam root;
  CParam& list = *root.FindChildByName(L"list", true);
  Fill(list, 4);
  {
    CParamSnapshot snapshot(list, SortOrderNumber, false);
    delete list.FindChildByName(L"c1", false);
    ASSERT_EQ(snapshot.Count(), 4u);
    EXPECT_EQ(snapshot.Child(1).GetValue(), L"1");
  }
  EXPECT_EQ(g_PendingParamSnapshots, 0u);
}

}  // namespace

// A snapshot whose list or copy cannot be made throws, and is not left in the list of
// snapshots: later snapshots and edits never reach it. Every allocation of the constructor
// fails once, with one and with more snapshots waiting than are tracked (then it copies).
TEST(ParamSnapshotMemory, AConstructorThatThrowsLeavesNothingBehind) {
  for (int waiting : {0, int(kSnapshotPendingLimit)}) {
    for (long fail = 0;; ++fail) {
      CParam root;
      CParam& list = *root.FindChildByName(L"list", true);
      Fill(list, 6);
      std::vector<CParamSnapshot*> outer;
      for (int k = 0; k < waiting; ++k)
        outer.push_back(new CParamSnapshot(root, SortOrderNumber, false));
      bool thrown = false;
      CParamSnapshot* snapshot = nullptr;
      g_FailIn = fail;
      try {
        snapshot = new CParamSnapshot(list, SortOrderValue, true);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      g_FailIn = -1;
      delete snapshot;
      list.FindChildByName(L"c2", false)->SetValue(L"edited");  // reaches every waiting snapshot
      for (CParamSnapshot* s : outer) delete s;
      EXPECT_EQ(g_PendingParamSnapshots, 0u);
      ExpectSnapshotsWork();
      if (!thrown) break;
    }
  }
}

// The copy an edit asks for cannot be made: the edit goes ahead (a parameter's destructor
// must not throw), the snapshot no longer lists the live children but throws when asked, and
// later snapshots copy again as they must.
TEST(ParamSnapshotMemory, ACopyThatFailsEndsTheLoopAndLeavesLaterSnapshotsWorking) {
  for (bool deletes : {false, true}) {
    CParam root;
    CParam& list = *root.FindChildByName(L"list", true);
    Fill(list, 6);
    {
      CParamSnapshot snapshot(list, SortOrderNumber, false);
      g_FailIn = 0;
      if (deletes) delete list.FindChildByName(L"c3", false);
      else list.FindChildByName(L"c3", false)->SetValue(L"z");  // allocates nothing itself
      g_FailIn = -1;
      EXPECT_EQ(list.GetChildCount(), deletes ? 5 : 6);
      EXPECT_THROW(snapshot.Count(), std::bad_alloc);
      EXPECT_THROW(snapshot.Child(0), std::bad_alloc);
    }
    EXPECT_EQ(g_PendingParamSnapshots, 0u);
    ExpectSnapshotsWork();
  }
}
