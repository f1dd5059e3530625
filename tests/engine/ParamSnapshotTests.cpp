// Loop snapshots: whatever edit reaches the parameter they list, they keep listing its
// children as they were, also where they copy early (deep parameters, many snapshots).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ParamSnapshot.h"
#include "engine/Params.h"

using namespace NQuorvel;

namespace {

void Fill(CParam& param, int count) {
  for (int i = 0; i < count; ++i)
    param.FindChildByName(L"c" + std::to_wstring(i), true)->SetValue(std::to_wstring(i));
}

void ExpectOriginal(const CParamSnapshot& snapshot, int count) {
  ASSERT_EQ(snapshot.Count(), size_t(count));
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(snapshot.Child(size_t(i)).GetKey().name, L"c" + std::to_wstring(i));
    EXPECT_EQ(snapshot.Child(size_t(i)).GetValue(), std::to_wstring(i));
  }
}

}  // namespace

TEST(ParamSnapshot, EditsOfTheSourceAndAroundIt) {
  // Each edit reaches the listed parameter in another way; the last ones delete it.
  typedef void (*Edit)(CParam & root, CParam & list);
  static const Edit kEdits[] = {
      [](CParam&, CParam& list) { list.FindChildByName(L"c1", false)->SetValue(L"x"); },
      [](CParam&, CParam& list) { list.AddChild(); },
      [](CParam&, CParam& list) { list.SortChildren(SortOrderName, true); },
      [](CParam&, CParam& list) { delete list.FindChildByName(L"c2", false); },
      [](CParam&, CParam& list) {
        list.FindChildByName(L"c0", false)->FindChildByName(L"deep", true);
      },
      [](CParam&, CParam& list) { list.ClearChildren(); },
      [](CParam& root, CParam& list) { list.CopyFrom(root); },
      [](CParam& root, CParam&) { root.FindChildByName(L"outer", false)->Clear(); },
      [](CParam& root, CParam&) { delete root.FindChildByName(L"outer", false); },
  };
  for (Edit edit : kEdits) {
    CParam root;
    CParam& list = *root.FindChildByName(L"outer", true)->FindChildByName(L"list", true);
    Fill(list, 5);
    CParamSnapshot snapshot(list, SortOrderNumber, false);
    root.FindChildByName(L"elsewhere", true)->SetValue(L"y");  // outside: no copy needed
    edit(root, list);
    ExpectOriginal(snapshot, 5);
  }
}

// A source 300 levels down, and more snapshots waiting than are tracked one by one.
TEST(ParamSnapshot, DeepSourcesAndManySnapshots) {
  CParam root;
  CParam* deep = &root;
  for (int i = 0; i < 300; ++i) deep = deep->FindChildByName(L"d", true);
  Fill(*deep, 3);
  std::vector<std::unique_ptr<CParamSnapshot> > snapshots;
  std::vector<CParam*> lists;
  for (int i = 0; i < 20; ++i) {
    lists.push_back(root.FindChildByName(L"list" + std::to_wstring(i), true));
    Fill(*lists.back(), 4);
    snapshots.emplace_back(new CParamSnapshot(*lists.back(), SortOrderNumber, true));
  }
  CParamSnapshot deepSnapshot(*deep, SortOrderNumber, false);
  deep->ClearChildren();
  for (CParam* list : lists) delete list;
  ExpectOriginal(deepSnapshot, 3);
  for (auto& snapshot : snapshots) {
    ASSERT_EQ(snapshot->Count(), 4u);
    EXPECT_EQ(snapshot->Child(0).GetKey().name, L"c3");  // descending
    EXPECT_EQ(snapshot->Child(3).GetValue(), L"0");
  }
  snapshots.clear();
  EXPECT_EQ(g_PendingParamSnapshots, 0u);
}
