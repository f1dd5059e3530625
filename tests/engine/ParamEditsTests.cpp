// The edit protocol of the parameter tree: which edits advance the structure count, and that
// every kept lookup finds what a fresh walk finds after each kind of edit.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "engine/ParamSnapshot.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/functions/ParamTarget.h"

using namespace NQuorvel;

namespace {

CParamPath Path(const wchar_t* qualifier) {
  CParamPath path;
  CErrorText error = ParseQualifier(qualifier, SourcePosition(), L"Param", path);
  EXPECT_FALSE(error.IsNotEmpty()) << error.GetErrorText();
  return path;
}

CParam* Walk(CParams& tree, const wchar_t* qualifier, bool create) {
  CParam* param = nullptr;
  tree.Find(Path(qualifier), param, create);
  return param;
}

// t holds a, b and c (c with the sub-parameter d); x is a leaf beside it.
void Fill(CParams& tree) {
  Walk(tree, L"t.a", true)->SetValue(L"1");
  Walk(tree, L"t.b", true)->SetValue(L"2");
  Walk(tree, L"t.c.d", true)->SetValue(L"3");
  Walk(tree, L"x", true)->SetValue(L"4");
}

struct EditCase {
  const char* name;
  bool movesCount;
  std::function<void(CParams&)> edit;
};

const EditCase kEdits[] = {
    {"value set", false, [](CParams& t) { Walk(t, L"t.a", false)->SetValue(L"v"); }},
    {"number set", false, [](CParams& t) { Walk(t, L"t.a", false)->SetValue(7); }},
    {"leaf copied over leaf", false,
     [](CParams& t) { Walk(t, L"t.a", false)->CopyFrom(*Walk(t, L"x", false)); }},
    {"leaf cleared", false, [](CParams& t) { Walk(t, L"x", false)->Clear(); }},
    {"leaf's children cleared", false, [](CParams& t) { Walk(t, L"x", false)->ClearChildren(); }},
    {"existing name found with create", false, [](CParams& t) { Walk(t, L"t.b", true); }},
    {"position in range found with create", false, [](CParams& t) { Walk(t, L"t.#2", true); }},
    {"room reserved and fitted", false,
     [](CParams& t) {
       CParam* list = Walk(t, L"t", false);
       list->ReserveChildren(40);
       list->FitChildren();
     }},
    {"empty list sorted", false,
     [](CParams& t) { Walk(t, L"x", false)->SortChildren(SortOrderName, true); }},
    {"detached leaf deleted", false, [](CParams&) { CParam leaf; }},
    {"child appended", true, [](CParams& t) { Walk(t, L"t", false)->AddChild(); }},
    {"new name created", true, [](CParams& t) { Walk(t, L"t.e", true); }},
    {"position past the end created", true, [](CParams& t) { Walk(t, L"t.#9", true); }},
    {"position before the first created", true, [](CParams& t) { Walk(t, L"t.#-9", true); }},
    {"list sorted", true,
     [](CParams& t) { Walk(t, L"t", false)->SortChildren(SortOrderName, true); }},
    {"children cleared", true, [](CParams& t) { Walk(t, L"t.c", false)->ClearChildren(); }},
    {"parameter with children cleared", true, [](CParams& t) { Walk(t, L"t", false)->Clear(); }},
    {"child deleted", true, [](CParams& t) { delete Walk(t, L"t.a", false); }},
    {"path unset", true, [](CParams& t) { t.Unset(Path(L"t.c")); }},
    {"list itself unset", true, [](CParams& t) { t.Unset(Path(L"t")); }},
    {"whole tree cleared", true, [](CParams& t) { t.GetRoot().ClearChildren(); }},
    {"subtree copied over a leaf", true,
     [](CParams& t) { Walk(t, L"x", false)->CopyFrom(*Walk(t, L"t", false)); }},
    {"leaf copied over a subtree", true,
     [](CParams& t) { Walk(t, L"t.c", false)->CopyFrom(*Walk(t, L"x", false)); }},
    {"subtree copied into itself", true,
     [](CParams& t) { Walk(t, L"t.c.d", false)->CopyFrom(*Walk(t, L"t", false)); }},
    {"detached parameter with children deleted", true,
     [](CParams&) {
       CParam detached;
       detached.AddChild();
     }},
};

TEST(ParamEdits, EachKindOfEditMovesTheCountOrNot) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    CParams tree;
    Fill(tree);
    CKeptParam kept;
    kept.Keep(Walk(tree, L"t.b", false), &tree.GetRoot(), g_ParamStructureEdits);
    const uint64_t before = g_ParamStructureEdits;
    c.edit(tree);
    EXPECT_EQ(g_ParamStructureEdits != before, c.movesCount);
    EXPECT_EQ(kept.Stands(&tree.GetRoot()), !c.movesCount);
  }
}

// Whatever the edit, a loop target gives what walking its path again gives: kept where the
// edit moved nothing, found again where it did.
TEST(ParamEdits, LoopTargetsFindWhatAWalkFinds) {
  const wchar_t* const paths[] = {L"t.b", L"t.#1", L"t.#-1", L"t.c.d", L"x"};
  for (const EditCase& c : kEdits) {
    for (const wchar_t* qualifier : paths) {
      SCOPED_TRACE(testing::Message() << c.name << " / " << qualifier);
      CProcessingContext context;
      CParams& tree = context.GetParams();
      Fill(tree);
      const CParamPath path = Path(qualifier);
      CLoopTarget target(path);
      target.Get(context);
      c.edit(tree);
      CParam* got = target.Get(context);
      EXPECT_EQ(got, Walk(tree, qualifier, true));
    }
  }
}

// A snapshot of a list stays as it was through every edit that reaches the list.
TEST(ParamEdits, SnapshotsListWhatWasThereThroughEveryEdit) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    CParams tree;
    Fill(tree);
    const CParamSnapshot snapshot(*Walk(tree, L"t", false), SortOrderNumber, false);
    c.edit(tree);
    ASSERT_EQ(snapshot.Count(), 3u);
    EXPECT_EQ(snapshot.Child(0).GetValue(), L"1");
    EXPECT_EQ(snapshot.Child(1).GetValue(), L"2");
    EXPECT_EQ(snapshot.Child(2).GetChildValue(L"d"), L"3");
  }
}

}  // namespace
