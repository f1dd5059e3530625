/*
 * Checks when values held by reference-counted handles are deleted, first with a small counting
 * type and then with parse parts, whose children are themselves handles. GetCount tells how many
 * handles share a value, and the counter raised in the Counted destructor tells when a value is
 * gone. The part tests cover what follows from handles living inside the values they keep alive:
 * assigning from inside a tree that is being released, copying parts, and freeing very deep
 * chains.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ParsePart.h"
#include "engine/RefCounter.h"

using namespace NQuorvel;

namespace {

// Shared by the tests, so one that reads it sets it to 0 first.
int g_Deleted = 0;

struct Counted {
  explicit Counted(int v) : value(v) {}
  ~Counted() { ++g_Deleted; }
  int value;
};

typedef CRefCounter<Counted*, &PtrDeleter<Counted*>> CountedHandle;

TEST(RefCounter, CopiesShareOneValueDeletedOnceByTheLast) {
  g_Deleted = 0;
  // Kept on the heap so that the first handle can be destroyed at a chosen moment while the second
  // lives on.
  CountedHandle* first = new CountedHandle(new Counted(7));
  CountedHandle second(*first);
  EXPECT_EQ(second.GetCount(), 2u);
  EXPECT_EQ(first->Get(), second.Get());
  delete first;
  EXPECT_EQ(g_Deleted, 0);
  EXPECT_EQ(second->value, 7);
  EXPECT_EQ(second.GetCount(), 1u);
  second.Release();
  EXPECT_EQ(g_Deleted, 1);
  EXPECT_FALSE(second.HasValue());
  second.Release();  // a released handle releases nothing more
  EXPECT_EQ(g_Deleted, 1);
}

TEST(RefCounter, AssignmentSelfAndAliasing) {
  g_Deleted = 0;
  {
    CountedHandle a(new Counted(1));
    CountedHandle& alias = a;
    // With a count of 1, releasing the old value before taking the new one would delete the very
    // value being assigned.
    a = alias;
    EXPECT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(a->value, 1);

    CountedHandle b(new Counted(2));
    CountedHandle c(b);
    // Value 1 loses its only handle and is deleted, while a, b and c now share value 2, giving a
    // count of 3.
    a = b;  // releases 1, shares 2
    EXPECT_EQ(g_Deleted, 1);
    EXPECT_EQ(b.GetCount(), 3u);
    // Both handles already share one block, so the count goes from 3 to 2 and nothing is deleted.
    a = std::move(c);  // same block: the count drops by the moved-from handle only
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_FALSE(c.HasValue());
    a = CountedHandle();
    EXPECT_EQ(b.GetCount(), 1u);
    EXPECT_EQ(a.Get(), nullptr);
  }
  // One deletion came from the assignment of b to a; the other came when b, the last holder of
  // value 2, left the block.
  EXPECT_EQ(g_Deleted, 2);
}

TEST(RefCounter, NullValueHasABlockAndDeletesNothing) {
  // A handle built from null still counts its copies, whereas a default-built one has a count of
  // 0. HasValue is about the pointer and not about the block.
  CountedHandle none(nullptr);
  CountedHandle copy(none);
  EXPECT_EQ(copy.GetCount(), 2u);
  EXPECT_FALSE(copy.HasValue());
  CountedHandle empty;
  EXPECT_EQ(empty.GetCount(), 0u);
  empty = none;
  EXPECT_EQ(none.GetCount(), 3u);
}

// A handle assigned from a handle that lives inside the value it releases.
TEST(RefCounter, AssignFromAChildOfTheReleasedPart) {
  CParsePartHandle root(new CParsePart(PartRoot));
  CParsePartHandle child(new CParsePart(PartCall));
  child->name = L"inner";
  root->children.push_back(child);
  // From here the tree alone keeps the inner part alive.
  child.Release();
  // The source handle sits in the part this assignment frees. The new value has to be secured
  // before the old one is released, or the handle would be read after its destruction. The final
  // count of 1 shows that the reference from the old child list is gone.
  root = root->children[0];
  ASSERT_TRUE(root.HasValue());
  EXPECT_EQ(root->name, L"inner");
  EXPECT_EQ(root.GetCount(), 1u);

  CParsePartHandle outer(new CParsePart(PartRoot));
  outer->children.push_back(CParsePartHandle(new CParsePart(PartLiteral)));
  outer->children[0]->value = L"moved";
  // The move has the same hazard: the handle being moved from belongs to the part that outer lets
  // go.
  outer = std::move(outer->children[0]);
  EXPECT_EQ(outer->value, L"moved");
  EXPECT_EQ(outer.GetCount(), 1u);
}

TEST(ParsePart, CopySharesChildrenAndKeepsThemAlive) {
  CParsePartHandle content(new CParsePart(PartContent));
  content->name = L"content";
  content->children.push_back(CParsePartHandle(new CParsePart(PartLiteral)));
  content->children[0]->value = L"text";
  // Copying a part copies the handles and not the children, so both parts refer to the same
  // literal, and it outlives the release of the original.
  CParsePart copy(*content.Get());
  EXPECT_EQ(content->children[0].GetCount(), 2u);
  content.Release();
  ASSERT_EQ(copy.children.size(), 1u);
  EXPECT_EQ(copy.children[0]->value, L"text");
  EXPECT_EQ(copy.children[0].GetCount(), 1u);
}

// A part's children in every shape their list takes: none, one, many, a null handle among
// them, fitted, copied and cleared; order and handle counts stay right throughout.
TEST(ParsePart, ChildListsInEveryShape) {
  CParsePart parent(PartCall);
  EXPECT_TRUE(parent.children.empty());
  EXPECT_EQ(parent.children.begin(), parent.children.end());
  std::vector<CParsePartHandle> made;
  for (int i = 0; i < 9; ++i) {
    made.push_back(CParsePartHandle(new CParsePart(PartLiteral)));
    made.back()->value = std::to_wstring(i);
    parent.children.push_back(made.back());
    ASSERT_EQ(parent.children.size(), size_t(i + 1));
    // Every earlier child is compared again after each push, so a handle lost or reordered while
    // the list grows shows up at once.
    for (int k = 0; k <= i; ++k) EXPECT_EQ(parent.children[k].Get(), made[k].Get()) << i;
    EXPECT_EQ(parent.children.back().Get(), made.back().Get());
    EXPECT_EQ(made[0].GetCount(), 2u);
  }
  CParsePart copy(parent);
  // The three holders are made, parent and copy; clearing the parent below brings it back to 2.
  EXPECT_EQ(made[8].GetCount(), 3u);
  parent.children.shrink_to_fit();
  parent.children.clear();
  EXPECT_TRUE(parent.children.empty());
  EXPECT_EQ(made[8].GetCount(), 2u);
  std::wstring order;
  for (const CParsePartHandle& child : copy.children) order += child->value;
  EXPECT_EQ(order, L"012345678");

  // One child, then a null handle after it, then fitted back to one.
  CParsePart one(PartContent);
  one.children.push_back(made[3]);
  EXPECT_EQ(one.children.size(), 1u);
  EXPECT_EQ(one.children.begin()->Get(), made[3].Get());
  // A null handle is an element like any other: it counts towards the size, and fitting the list
  // does not drop it.
  one.children.push_back(CParsePartHandle());
  ASSERT_EQ(one.children.size(), 2u);
  EXPECT_EQ(one.children[0].Get(), made[3].Get());
  EXPECT_FALSE(one.children[1].HasValue());
  one.children.shrink_to_fit();
  EXPECT_EQ(one.children.size(), 2u);
  // A list holding one null handle must stay distinct from an empty list.
  CParsePart nullFirst(PartContent);
  nullFirst.children.push_back(CParsePartHandle());
  EXPECT_EQ(nullFirst.children.size(), 1u);
  EXPECT_FALSE(nullFirst.children[0].HasValue());
  made.clear();
  EXPECT_EQ(one.children[0]->value, L"3");
  EXPECT_EQ(one.children[0].GetCount(), 2u);  // `one` and `copy`
}

// Releasing a chain 200,000 parts deep must not recurse once per level.
TEST(ParsePart, DeepChainIsReleasedWithoutRecursion) {
  CParsePartHandle root(new CParsePart(PartRoot));
  CParsePart* last = root.Get();
  for (int i = 0; i < 200000; ++i) {
    last->children.push_back(CParsePartHandle(new CParsePart(PartContent)));
    last = last->children.back().Get();
  }
  // Only root owns the chain. If each part's destructor simply destroyed its children, the calls
  // would nest 200,000 deep and could exhaust the stack.
  root.Release();
  EXPECT_FALSE(root.HasValue());

  // A subtree held elsewhere survives its parent and is freed later, also deep.
  CParsePartHandle top(new CParsePart(PartRoot));
  last = top.Get();
  CParsePartHandle middle;
  for (int i = 0; i < 200000; ++i) {
    last->children.push_back(CParsePartHandle(new CParsePart(PartContent)));
    // This second handle is what has to stop the release of top from freeing anything below this
    // part.
    if (i == 1000) middle = last->children.back();
    last = last->children.back().Get();
  }
  last->value = L"bottom";
  top.Release();
  ASSERT_TRUE(middle.HasValue());
  const CParsePart* walk = middle.Get();
  int depth = 0;
  while (!walk->children.empty()) {
    walk = walk->children[0].Get();
    ++depth;
  }
  // Releasing top frees the root and the parts for i from 0 to 999, 1001 in all. The parts from
  // 1000 to 199999 remain, 199,000 of them, with 198,999 steps from the first to the last.
  EXPECT_EQ(depth, 200000 - 1001);
  EXPECT_EQ(walk->value, L"bottom");
  middle.Release();
}

}  // namespace
