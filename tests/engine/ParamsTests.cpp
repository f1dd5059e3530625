#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "engine/Params.h"
#include "engine/TextUtils.h"

using namespace NQuorvel;

namespace {

// Taken before any test runs: nothing in this program generates a name during start-up.
const std::wstring g_FirstGeneratedName = [] {
  CParam param;
  return param.AddChild()->GetKey().name;
}();

// The number of a generated name "ParamN".
int32_t NameNumber(const CParam* param) {
  const std::wstring name = param->GetName();
  EXPECT_EQ(name.substr(0, 5), L"Param");
  return TextToInt(name.substr(5));
}

CParamPath Path(const wchar_t* qualifier) {
  CParamPath path;
  CErrorText error = ParseQualifier(qualifier, SourcePosition(), L"Param", path);
  EXPECT_FALSE(error.IsNotEmpty()) << error.GetErrorText();
  return path;
}

CParam* Make(CParams& tree, const wchar_t* qualifier, const wchar_t* value = nullptr) {
  CParam* param = nullptr;
  EXPECT_TRUE(tree.Find(Path(qualifier), param, true)) << qualifier;
  if (param && value) param->SetValue(value);
  return param;
}

CParam* Get(CParams& tree, const wchar_t* qualifier) {
  CParam* param = nullptr;
  tree.Find(Path(qualifier), param, false);
  return param;
}

std::wstring Names(const std::vector<CParam*>& list) {
  std::wstring names;
  for (size_t i = 0; i < list.size(); ++i) names += (i ? L"," : L"") + list[i]->GetKey().name;
  return names;
}

std::wstring Values(const std::vector<CParam*>& list) {
  std::wstring values;
  for (size_t i = 0; i < list.size(); ++i) values += (i ? L"," : L"") + list[i]->GetValue();
  return values;
}

// Checks the three invariants over the whole subtree (without recursion) and returns the
// number of parameters below the given one.
size_t CheckTree(const CParam& top) {
  size_t count = 0;
  std::vector<const CParam*> pending(1, &top);
  while (!pending.empty()) {
    const CParam* param = pending.back();
    pending.pop_back();
    const std::vector<CParam*> children = param->GetChildren();
    EXPECT_EQ(param->GetChildCount(), int32_t(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
      const CParam* child = children[i];
      const CParamId key = child->GetKey();
      EXPECT_EQ(key.index, int32_t(i)) << key.name;
      EXPECT_EQ(child->GetIndex(), int32_t(i)) << key.name;
      EXPECT_EQ(child->GetName(), key.name);
      EXPECT_EQ(child->GetParent(), param) << key.name;
      EXPECT_EQ(key.lcname, ToLowerCopy(key.name));
      EXPECT_EQ(param->FindChildByLowerName(key.lcname), child) << key.name;
      EXPECT_EQ(param->GetChildAt(int32_t(i)), child);
      pending.push_back(child);
    }
    // The name order holds as many entries, strictly ascending; with every child found
    // under its own name above, that is exactly the children.
    const std::vector<CParam*> byName = param->SortedChildren(SortOrderName, false);
    EXPECT_EQ(byName.size(), children.size());
    std::wstring before;
    for (size_t i = 0; i < byName.size(); ++i) {
      std::wstring lcname = byName[i]->GetKey().lcname;
      if (i) {
        EXPECT_LT(before, lcname);
      }
      before.swap(lcname);
    }
    count += children.size();
  }
  return count;
}

// Runs the body on a thread with a 256 KB stack, so that recursion as deep as the data
// would overflow it. A thread that overflows its stack under Wine just ends (with code 0),
// so the body's completion is told by the thread's own exit code.
const DWORD kBodyCompleted = 0x600D;
void RunOnSmallStack(std::function<void()> body) {
  struct Thunk {
    static DWORD WINAPI Run(LPVOID arg) {
      (*static_cast<std::function<void()>*>(arg))();
      return kBodyCompleted;
    }
  };
  HANDLE thread = CreateThread(nullptr, 256 * 1024, &Thunk::Run, &body,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, (HANDLE) nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, kBodyCompleted);
}

TEST(ParamNames, GeneratedNamesShareOneCounter) {
  EXPECT_EQ(g_FirstGeneratedName, L"Param1");

  CParams tree;
  CParam* list = Make(tree, L"list");
  CParam* first = list->AddChild();
  const int32_t n = NameNumber(first);
  EXPECT_EQ(first->GetKey().lcname, L"param" + IntToText(n));
  EXPECT_TRUE(first->GetKey().isIndex);
  EXPECT_EQ(NameNumber(list->AddChild()), n + 1);
  EXPECT_EQ(NameNumber(list->AddChild()), n + 2);
  // Another parent, even another tree, goes on with the same counter.
  EXPECT_EQ(NameNumber(Make(tree, L"other")->AddChild()), n + 3);
  CParams second;
  EXPECT_EQ(NameNumber(second.GetRoot().AddChild()), n + 4);

  // A number whose name the parent already holds (in any case) is skipped, not reused.
  CParam* taken = Make(tree, L"taken");
  CParam* upper = taken->FindChildByName(L"PARAM" + IntToText(n + 5), true);
  EXPECT_FALSE(upper->GetKey().isIndex);
  EXPECT_EQ(NameNumber(taken->AddChild()), n + 6);
  EXPECT_EQ(NameNumber(list->AddChild()), n + 7);
  CheckTree(tree.GetRoot());
}

TEST(ParamNames, AddByTakenNameGetsGeneratedName) {
  CParams tree;
  CParam* list = Make(tree, L"list");
  list->FindChildByName(L"Item", true);
  CParam* second = list->AddChild(CParamId::ForName(L"ITEM"));
  EXPECT_EQ(second->GetKey().name.substr(0, 5), L"Param");
  EXPECT_EQ(second->GetKey().index, 1);
  EXPECT_EQ(list->FindChildByName(L"item")->GetKey().name, L"Item");
  CheckTree(tree.GetRoot());
}

// Short lists are searched child by child and longer ones through an index: every size
// around the switch, with names in mixed case, generated names and names of the generated
// form given by hand, must find each child under its name in any case, keep names unique
// without regard to case, and stay whole while children go from the front, the middle and
// the back.
TEST(ParamNames, LookupAndUniquenessAtEverySize) {
  for (int32_t size = 1; size <= 40; ++size) {
    CParam p;
    std::vector<std::wstring> names;
    for (int32_t i = 0; i < size; ++i) {
      CParam* child = nullptr;
      switch (i % 4) {
        case 0: child = p.AddChild(); break;
        case 1: child = p.FindChildByName(L"Name" + IntToText(i), true); break;
        case 2:
          child = p.FindChildByName(L"PARAM0" + IntToText(i), true);
          break;  // not generated form
        default: child = p.AddChild(CParamId::ForName(L"x" + IntToText(i) + L"Y")); break;
      }
      child->SetValue(i);
      names.push_back(child->GetKey().name);
    }
    for (int32_t i = 0; i < size; ++i) {
      EXPECT_EQ(p.FindChildByName(ToUpperCopy(names[i]))->GetValue(), IntToText(i)) << size;
      EXPECT_EQ(p.FindChildByLowerName(ToLowerCopy(names[i])), p.GetChildAt(i)) << size;
      // Creating by the same name in another case finds the one there is.
      EXPECT_EQ(p.FindChildByName(ToUpperCopy(names[i]), true), p.GetChildAt(i)) << size;
    }
    EXPECT_EQ(p.FindChildByName(L"name" + IntToText(size + 1)), nullptr);
    EXPECT_EQ(p.FindChildByName(L"param0"), nullptr);
    // Adding under a taken name in another case gives a generated name instead.
    CParam* clash = p.AddChild(CParamId::ForName(ToUpperCopy(names[size / 2])));
    EXPECT_EQ(NameNumber(clash), NameNumber(clash));
    EXPECT_TRUE(clash->GetKey().isIndex);
    EXPECT_EQ(p.GetChildCount(), size + 1);
    EXPECT_EQ(CheckTree(p), size_t(size + 1));
    // Deleting from the middle, the front and the back; every survivor stays reachable.
    while (p.GetChildCount()) {
      const int32_t count = p.GetChildCount();
      const int32_t victim = count % 3 == 0 ? count / 2 : (count % 3 == 1 ? 0 : count - 1);
      const std::wstring gone = p.GetChildAt(victim)->GetKey().name;
      delete p.GetChildAt(victim, false);
      EXPECT_EQ(p.FindChildByName(gone), nullptr) << gone;
      EXPECT_EQ(CheckTree(p), size_t(count - 1)) << size;
    }
  }
}

// A name of the generated form given by hand is that name; one that only looks like it
// (leading zeros, "-0", beyond 32 bits) is a name like any other.
TEST(ParamNames, NamesOfTheGeneratedForm) {
  CParam p;
  const int32_t next = NameNumber(p.AddChild()) + 1;
  p.FindChildByName(L"Param" + IntToText(next), true);
  for (int i = 0; i < 20; ++i) p.AddChild();
  const wchar_t* lookalikes[] = {L"param007", L"param-0",         L"param4294967297", L"param",
                                 L"param-",   L"param2147483648", L"param-2147483649"};
  for (const wchar_t* name : lookalikes) p.FindChildByName(name, true)->SetValue(name);
  for (const wchar_t* name : lookalikes) EXPECT_EQ(p.GetChildValue(ToUpperCopy(name)), name);
  EXPECT_EQ(p.FindChildByName(L"param7"), nullptr);
  EXPECT_EQ(p.FindChildByName(L"param1"), nullptr);
  // The number given by hand was skipped by the counter; every generated name is unique.
  EXPECT_FALSE(p.GetChildAt(1)->GetKey().isIndex);
  EXPECT_EQ(NameNumber(p.GetChildAt(2)), next + 1);
  EXPECT_EQ(CheckTree(p), 29u);
  CParam copy(p);
  EXPECT_EQ(CheckTree(copy), 29u);
  EXPECT_EQ(copy.FindChildByName(L"PARAM" + IntToText(next)), copy.GetChildAt(1));
}

// Parameters of equal names share their text: each keeps its own spelling, and names stay
// right while others of the same or other names come and go in large numbers.
TEST(ParamNames, EqualNamesInManyPlaces) {
  const wchar_t* spellings[] = {L"Name", L"NAME", L"name", L"Value"};
  CParam root;
  for (int i = 0; i < 3000; ++i) {
    CParam* parent = root.FindChildByName(L"p" + IntToText(i), true);
    parent->FindChildByName(spellings[i % 4], true)->SetValue(i);
  }
  for (int i = 0; i < 3000; i += 2) delete root.FindChildByName(L"p" + IntToText(i), false);
  {
    CParam many;
    for (int i = 0; i < 20000; ++i) many.FindChildByName(L"Other" + IntToText(i), true);
  }
  for (int i = 1; i < 3000; i += 2) {
    const CParam* parent = root.FindChildByName(L"P" + IntToText(i));
    ASSERT_NE(parent, nullptr) << i;
    EXPECT_EQ(parent->GetChildAt(0)->GetName(), spellings[i % 4]) << i;
    EXPECT_EQ(parent->GetChildValue(L"NaMe") + parent->GetChildValue(L"vALUE"), IntToText(i));
  }
  EXPECT_EQ(CheckTree(root), 3000u);
}

TEST(ParamFind, WalksByNameAndPosition) {
  CParams tree;
  Make(tree, L"list.a", L"1");
  Make(tree, L"list.b.name", L"2");
  Make(tree, L"list.c", L"3");
  EXPECT_EQ(Get(tree, L"list.#2.name")->GetValue(), L"2");

  struct Case {
    const wchar_t* qualifier;
    const wchar_t* value;  // null: not found
  } cases[] = {
      {L"list.#0", L"1"},     {L"list.#1", L"1"},   {L"list.#3", L"3"},     {L"list.#-1", L"3"},
      {L"list.#-0", L"1"},    {L"list.#-3", L"1"},  {L"list.#-4", nullptr}, {L"list.#4", nullptr},
      {L"LIST.B.NAME", L"2"}, {L"list.d", nullptr}, {L"list.a.x", nullptr}, {L"#1.a", L"1"},
  };
  for (const Case& c : cases) {
    CParam* found = Get(tree, c.qualifier);
    if (!c.value) {
      EXPECT_EQ(found, nullptr) << c.qualifier;
      EXPECT_FALSE(tree.Exists(Path(c.qualifier))) << c.qualifier;
    } else {
      ASSERT_NE(found, nullptr) << c.qualifier;
      EXPECT_EQ(found->GetValue(), c.value) << c.qualifier;
      EXPECT_TRUE(tree.Exists(Path(c.qualifier))) << c.qualifier;
    }
  }
  CParam* none = tree.GetRoot().AddChild();
  EXPECT_FALSE(tree.Find(CParamPath(), none, true));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(tree.Exists(CParamPath()));
  EXPECT_EQ(CheckTree(tree.GetRoot()), 6u);
}

TEST(ParamFind, CreateKeepsTheWrittenNameAndCase) {
  CParams tree;
  CParam* name = Make(tree, L"list.name", L"v");
  EXPECT_EQ(Make(tree, L"List.NAME"), name);
  EXPECT_EQ(name->GetKey().name, L"name");
  EXPECT_FALSE(name->GetKey().isIndex);
  EXPECT_EQ(Get(tree, L"LIST")->GetKey().name, L"list");

  // A whole missing branch, each new parameter last among its siblings.
  Make(tree, L"a");
  Make(tree, L"b.x");
  CParam* c = Make(tree, L"a.B.c");
  EXPECT_EQ(c->GetKey().name, L"c");
  EXPECT_EQ(c->GetParent()->GetKey().name, L"B");
  EXPECT_EQ(Get(tree, L"a")->GetKey().index, 1);
  EXPECT_EQ(Get(tree, L"b")->GetKey().index, 2);
  EXPECT_EQ(KeyText(Get(tree, L"b")->GetKey(), true), L"#3");
  CheckTree(tree.GetRoot());
}

TEST(ParamFind, CreateByPositionMakesOneNewParameter) {
  CParams tree;
  CParam* x = Make(tree, L"x");
  x->FindChildByName(L"one", true);
  x->FindChildByName(L"two", true);

  CParam* third = Make(tree, L"x.#5");
  EXPECT_EQ(third->GetKey().index, 2);
  EXPECT_EQ(third->GetKey().name.substr(0, 5), L"Param");
  CParam* fourth = Make(tree, L"x.#5");
  EXPECT_EQ(fourth->GetKey().index, 3);
  EXPECT_NE(fourth, third);
  CParam* fifth = Make(tree, L"x.#5");
  EXPECT_EQ(fifth->GetKey().index, 4);
  EXPECT_EQ(Make(tree, L"x.#5"), fifth);  // now there is a fifth: found, not created
  EXPECT_EQ(x->GetChildCount(), 5);

  CParam* front = Make(tree, L"x.#-9");
  EXPECT_EQ(front->GetKey().index, 0);
  EXPECT_EQ(x->FindChildByName(L"one")->GetKey().index, 1);
  EXPECT_EQ(x->FindChildByName(L"two")->GetKey().index, 2);
  EXPECT_EQ(Get(tree, L"x.#1"), front);

  // A new branch under a position walks on from the new parameter.
  CParam* deep = Make(tree, L"y.#1.#-1.z");
  EXPECT_EQ(deep->GetKey().name, L"z");
  EXPECT_EQ(Get(tree, L"y")->GetChildCount(), 1);
  EXPECT_EQ(CheckTree(tree.GetRoot()), 11u);
}

TEST(ParamChildren, AddByPositionAndGetChildAt) {
  CParam p;
  p.FindChildByName(L"a", true);
  p.FindChildByName(L"b", true);
  EXPECT_EQ(p.AddChild(CParamId::ForIndex(1))->GetKey().index, 1);    // between a and b
  EXPECT_EQ(p.AddChild(CParamId::ForIndex(-1))->GetKey().index, 2);   // before the last
  EXPECT_EQ(p.AddChild(CParamId::ForIndex(99))->GetKey().index, 4);   // clamped to the end
  EXPECT_EQ(p.AddChild(CParamId::ForIndex(-99))->GetKey().index, 0);  // clamped to the front
  CParamId named = CParamId::ForIndex(0);
  named.name = L"ignored";
  named.lcname = L"ignored";
  EXPECT_EQ(p.AddChild(named)->GetKey().name.substr(0, 5), L"Param");
  EXPECT_EQ(p.FindChildByName(L"ignored"), nullptr);
  EXPECT_EQ(p.GetChildAt(2, false)->GetKey().name, L"a");
  EXPECT_EQ(p.GetChildAt(-2, false)->GetKey().name, L"b");
  EXPECT_EQ(p.GetChildAt(-1, false)->GetKey().name.substr(0, 5), L"Param");
  EXPECT_EQ(p.GetChildAt(7, false), nullptr);
  EXPECT_EQ(p.GetChildAt(INT32_MIN, false), nullptr);
  EXPECT_EQ(p.GetChildAt(INT32_MAX, true)->GetKey().index, 7);
  EXPECT_EQ(p.GetChildAt(INT32_MIN, true)->GetKey().index, 0);
  EXPECT_EQ(CheckTree(p), 9u);
}

TEST(ParamChildren, ValuesAndLookupsWithoutCreating) {
  CParam p;
  p.SetValue(-42);
  EXPECT_EQ(p.GetValue(), L"-42");
  p.FindChildByName(L"Colour", true)->SetValue(L"red");
  p.FindChildByName(std::wstring(L"a b.c"), true)->SetValue(L"any text names");
  EXPECT_EQ(p.GetChildValue(0), L"red");
  EXPECT_EQ(p.GetChildValue(-1), L"any text names");
  EXPECT_EQ(p.GetChildValue(5), L"");
  EXPECT_EQ(p.GetChildValue(L"COLOUR"), L"red");
  EXPECT_EQ(p.GetChildValue(std::wstring(L"A B.C")), L"any text names");
  EXPECT_EQ(p.GetChildValue(CParamId::ForName(L"colour")), L"red");
  EXPECT_EQ(p.GetChildValue(CParamId::ForIndex(1)), L"any text names");
  EXPECT_EQ(p.GetChildValue(L"none"), L"");
  EXPECT_EQ(p.FindChildByName(L"none", false), nullptr);
  EXPECT_EQ(p.FindChild(CParamId::ForIndex(2), false), nullptr);
  EXPECT_EQ(p.GetChildCount(), 2);

  std::vector<CParam*> copy = p.GetChildren();
  p.AddChild();
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(p.GetChildCount(), 3);
}

// Lists are reserved, grown and fitted across the size where a list gets an index; after
// each step every child keeps its place and is found by its name.
TEST(ParamChildren, ReservedAndFittedListsKeepEveryChild) {
  for (int32_t size = 0; size <= 20; ++size) {
    for (int32_t reserve : {0, 1, 8, 9, 33}) {
      CParam p;
      p.ReserveChildren(reserve);
      for (int32_t i = 0; i < size; ++i) {
        CParam* child = i % 2 ? p.AddChild() : p.FindChildByName(L"N" + IntToText(i), true);
        child->SetValue(i);
      }
      EXPECT_EQ(p.FindChildByName(L"n0") != nullptr, size > 0);  // indexes a long list
      p.FitChildren();
      EXPECT_EQ(CheckTree(p), size_t(size)) << size << " " << reserve;
      p.FindChildByName(L"Later", true)->SetValue(L"later");
      if (size > 2) delete p.GetChildAt(1, false);
      p.FitChildren();
      EXPECT_EQ(p.GetChildValue(L"LATER"), L"later");
      EXPECT_EQ(CheckTree(p), size_t(size > 2 ? size : size + 1)) << size << " " << reserve;
      for (int32_t i = 0; i < p.GetChildCount(); ++i) {
        const CParam* child = p.GetChildAt(i);
        EXPECT_EQ(p.FindChildByName(child->GetName()), child);
      }
    }
  }
  CParam empty;
  empty.FitChildren();
  EXPECT_EQ(empty.GetChildCount(), 0);
  empty.AddChild();
  delete empty.GetChildAt(0, false);
  empty.FitChildren();
  EXPECT_EQ(empty.AddChild()->GetIndex(), 0);
}

TEST(ParamRemove, DeletingRenumbersTheSiblingsBehind) {
  CParams tree;
  Make(tree, L"l.a", L"1");
  Make(tree, L"l.b", L"2");
  Make(tree, L"l.c.deep", L"3");
  tree.Unset(Path(L"l.#2"));
  EXPECT_EQ(Get(tree, L"l.b"), nullptr);
  EXPECT_EQ(Get(tree, L"l.#2"), Get(tree, L"l.c"));
  EXPECT_EQ(Get(tree, L"l.#2.deep")->GetValue(), L"3");
  EXPECT_EQ(CheckTree(tree.GetRoot()), 4u);

  delete Get(tree, L"l.#1");
  EXPECT_EQ(Get(tree, L"l.#1")->GetKey().name, L"c");
  tree.Unset(Path(L"l.nothing"));
  tree.Unset(Path(L"l"));
  EXPECT_EQ(tree.GetRoot().GetChildCount(), 0);
  EXPECT_EQ(CheckTree(tree.GetRoot()), 0u);
}

TEST(ParamSort, ThreeOrders) {
  CParam p;
  const wchar_t* values[] = {L"b", L"A", L"a", L"10", L"9", L"B"};
  for (const wchar_t* v : values) p.AddChild()->SetValue(v);
  EXPECT_EQ(Values(p.SortedChildren(SortOrderValue, false)), L"10,9,A,a,b,B");
  EXPECT_EQ(Values(p.SortedChildren(SortOrderValue, true)), L"B,b,a,A,9,10");
  EXPECT_EQ(Values(p.SortedChildren(SortOrderNumber, false)), L"b,A,a,10,9,B");
  EXPECT_EQ(Values(p.SortedChildren(SortOrderNumber, true)), L"B,9,10,a,A,b");
  EXPECT_EQ(Values(p.GetChildren()), L"b,A,a,10,9,B");  // unchanged by SortedChildren

  CParam names;
  names.FindChildByName(L"Param9", true);
  names.FindChildByName(L"param10", true);
  names.FindChildByName(L"b", true);
  names.FindChildByName(L"B-", true);
  names.FindChildByName(L"_", true);
  EXPECT_EQ(Names(names.SortedChildren(SortOrderName, false)), L"_,b,B-,param10,Param9");
  EXPECT_EQ(Names(names.SortedChildren(SortOrderName, true)), L"Param9,param10,B-,b,_");

  // Code units compare unsigned: a unit above 0x7FFF sorts after ASCII.
  CParam wide;
  wide.AddChild()->SetValue(L"\xFF01");
  wide.AddChild()->SetValue(L"z");
  wide.AddChild()->SetValue(L"");
  EXPECT_EQ(Values(wide.SortedChildren(SortOrderValue, false)), L",z,\xFF01");
}

TEST(ParamSort, SortChildrenRenumbersAndKeepsNames) {
  CParams tree;
  const wchar_t* values[] = {L"b", L"A", L"a", L"c"};
  for (const wchar_t* v : values) Make(tree, L"l")->AddChild()->SetValue(v);
  CParam* l = Get(tree, L"l");
  l->SortChildren(SortOrderValue, true);
  EXPECT_EQ(Values(l->GetChildren()), L"c,b,a,A");
  EXPECT_EQ(Get(tree, L"l.#1")->GetValue(), L"c");
  EXPECT_EQ(KeyText(Get(tree, L"l.#-1")->GetKey(), true), L"#4");
  CheckTree(tree.GetRoot());

  // Deleting any one keeps the others reachable by position and by name.
  for (int32_t victim = 0; victim < 4; ++victim) {
    CParams other;
    CParam* list = Make(other, L"l");
    list->CopyFrom(*l);
    delete list->GetChildAt(victim, false);
    EXPECT_EQ(list->GetChildCount(), 3);
    EXPECT_EQ(CheckTree(other.GetRoot()), 4u);
  }
  delete l->GetChildAt(1, false);
  EXPECT_EQ(Values(l->GetChildren()), L"c,a,A");
  CheckTree(tree.GetRoot());

  l->SortChildren(SortOrderName, false);
  CheckTree(tree.GetRoot());
  l->SortChildren(SortOrderNumber, true);
  CheckTree(tree.GetRoot());
}

TEST(ParamSort, FirstChild) {
  CParam p;
  EXPECT_EQ(p.FirstChild(SortOrderValue), nullptr);
  EXPECT_EQ(p.FirstChildValue(SortOrderName), L"");
  p.FindChildByName(L"zeta", true)->SetValue(L"b");
  p.FindChildByName(L"Alpha", true)->SetValue(L"B");
  p.FindChildByName(L"mid", true)->SetValue(L"C");
  p.FindChildByName(L"last", true)->SetValue(L"b");
  EXPECT_EQ(p.FirstChild(SortOrderNumber)->GetKey().name, L"zeta");
  EXPECT_EQ(p.FirstChild(SortOrderName)->GetKey().name, L"Alpha");
  EXPECT_EQ(p.FirstChild(SortOrderValue)->GetKey().name, L"zeta");  // first of equal keys
  EXPECT_EQ(p.FirstChildValue(SortOrderName), L"B");
  EXPECT_EQ(p.FirstChild(SortOrderValue), p.SortedChildren(SortOrderValue, false).front());
}

TEST(ParamClear, ClearChildrenKeepsTheValue) {
  CParams tree;
  CParam* x = Make(tree, L"x", L"v");
  Make(tree, L"x.a.b", L"1");
  Make(tree, L"x.c", L"2");
  x->ClearChildren();
  EXPECT_EQ(x->GetValue(), L"v");
  EXPECT_EQ(x->GetChildCount(), 0);
  EXPECT_EQ(Get(tree, L"x.a"), nullptr);
  Make(tree, L"x.a", L"again");
  x->Clear();
  EXPECT_EQ(x->GetValue(), L"");
  EXPECT_EQ(x->GetChildCount(), 0);
  EXPECT_EQ(Get(tree, L"x"), x);
  CheckTree(tree.GetRoot());
}

TEST(ParamCopy, CopyFromKeepsTargetKeyAndSourceNames) {
  CParams tree;
  Make(tree, L"p.one");
  Make(tree, L"p.two");
  CParam* x = Make(tree, L"p.x", L"old");
  Make(tree, L"p.x.gone");
  CParam* source = Make(tree, L"src", L"top");
  Make(tree, L"src.Keep", L"k");
  Make(tree, L"src.Keep.inner", L"i");
  source->AddChild()->SetValue(L"generated");

  x->CopyFrom(*source);
  EXPECT_EQ(x->GetKey().name, L"x");
  EXPECT_EQ(x->GetKey().index, 2);
  EXPECT_EQ(x->GetParent(), Get(tree, L"p"));
  EXPECT_EQ(x->GetValue(), L"top");
  EXPECT_EQ(Names(x->GetChildren()), Names(source->GetChildren()));
  EXPECT_EQ(Get(tree, L"p.x.keep.INNER")->GetValue(), L"i");
  EXPECT_EQ(Get(tree, L"p.x.gone"), nullptr);
  EXPECT_FALSE(x->GetChildAt(0, false)->GetKey().isIndex);
  EXPECT_TRUE(x->GetChildAt(1, false)->GetKey().isIndex);
  EXPECT_NE(Get(tree, L"p.x.keep"), Get(tree, L"src.keep"));
  EXPECT_EQ(CheckTree(tree.GetRoot()), 11u);
}

TEST(ParamCopy, CopyConstructorAndAssignment) {
  CParams tree;
  CParam* a = Make(tree, L"l.a", L"va");
  Make(tree, L"l.a.b", L"vb");
  CParam copy(*a);
  EXPECT_EQ(copy.GetParent(), nullptr);
  EXPECT_EQ(copy.GetKey().name, L"");
  EXPECT_EQ(copy.GetKey().index, 0);
  EXPECT_TRUE(copy.GetKey().isIndex);
  EXPECT_EQ(copy.GetValue(), L"va");
  EXPECT_EQ(copy.GetChildValue(L"B"), L"vb");

  copy = copy;
  EXPECT_EQ(copy.GetChildValue(L"b"), L"vb");
  CParam* target = Make(tree, L"l.t");
  *target = copy;
  EXPECT_EQ(target->GetKey().name, L"t");
  EXPECT_EQ(Get(tree, L"l.t.b")->GetValue(), L"vb");

  CParams snapshot(tree);
  Make(tree, L"l.new");
  EXPECT_EQ(snapshot.GetRoot().GetChildAt(0)->GetChildCount(), 2);
  tree = snapshot;
  EXPECT_EQ(Get(tree, L"l.new"), nullptr);
  EXPECT_EQ(Get(tree, L"l.t.b")->GetValue(), L"vb");
  CheckTree(tree.GetRoot());
  CheckTree(snapshot.GetRoot());
}

TEST(ParamCopy, OverlappingSourceAndTargetLoseAndGrowNothing) {
  // a (va) with b (vb) holding c (vc), and d (vd).
  auto build = [](CParams& tree) {
    Make(tree, L"a", L"va");
    Make(tree, L"a.b", L"vb");
    Make(tree, L"a.b.c", L"vc");
    Make(tree, L"a.d", L"vd");
  };
  {  // Into its own descendant: b receives a copy of a as it stood.
    CParams tree;
    build(tree);
    CParam* b = Get(tree, L"a.b");
    b->CopyFrom(*Get(tree, L"a"));
    EXPECT_EQ(b->GetValue(), L"va");
    EXPECT_EQ(Get(tree, L"a.b.b.c")->GetValue(), L"vc");
    EXPECT_EQ(Get(tree, L"a.b.d")->GetValue(), L"vd");
    EXPECT_EQ(Get(tree, L"a.b.b.b"), nullptr);
    EXPECT_EQ(Get(tree, L"a.b.c"), nullptr);
    EXPECT_EQ(Get(tree, L"a.b")->GetKey().index, 0);
    EXPECT_EQ(CheckTree(tree.GetRoot()), 6u);
  }
  {  // From its own descendant: a becomes a copy of b.
    CParams tree;
    build(tree);
    CParam* a = Get(tree, L"a");
    a->CopyFrom(*Get(tree, L"a.b"));
    EXPECT_EQ(a->GetValue(), L"vb");
    EXPECT_EQ(Get(tree, L"a.c")->GetValue(), L"vc");
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(CheckTree(tree.GetRoot()), 2u);
  }
  {  // From a deeper descendant into an ancestor's child, and into itself.
    CParams tree;
    build(tree);
    CParam* c = Get(tree, L"a.b.c");
    c->CopyFrom(*c);
    EXPECT_EQ(c->GetValue(), L"vc");
    Get(tree, L"a.b")->CopyFrom(*Get(tree, L"a.b.c"));
    EXPECT_EQ(Get(tree, L"a.b")->GetValue(), L"vc");
    EXPECT_EQ(Get(tree, L"a.b")->GetChildCount(), 0);
    EXPECT_EQ(Get(tree, L"a.d")->GetValue(), L"vd");
    EXPECT_EQ(CheckTree(tree.GetRoot()), 3u);
  }
  {  // The root copied into a descendant, as a gate or set may do.
    CParams tree;
    build(tree);
    Get(tree, L"a.d")->CopyFrom(tree.GetRoot());
    EXPECT_EQ(Get(tree, L"a.d.a.b.c")->GetValue(), L"vc");
    EXPECT_EQ(Get(tree, L"a.d.a.d.a"), nullptr);
    EXPECT_EQ(CheckTree(tree.GetRoot()), 8u);
  }
}

// Copies hold the same names as their sources; each keeps them after the other is gone.
TEST(ParamCopy, CopiesOutliveTheirSources) {
  CParam* source = new CParam;
  for (int i = 0; i < 30; ++i)
    source->FindChildByName(L"Child" + IntToText(i), true)->FindChildByName(L"In", true);
  CParam* copy = new CParam(*source);
  CParam target;
  target.CopyFrom(*copy);
  delete source;
  for (int i = 0; i < 30; ++i) CParam().FindChildByName(L"Other" + IntToText(i), true);
  EXPECT_EQ(copy->GetChildAt(29)->GetKey().name, L"Child29");
  delete copy;
  EXPECT_EQ(target.GetChildAt(7)->GetChildAt(0)->GetKey().name, L"In");
  EXPECT_EQ(target.FindChildByName(L"child12")->GetKey().index, 12);
  EXPECT_EQ(CheckTree(target), 60u);
}

// The dump of a subtree: every parameter's name, value and depth, in depth-first order.
std::wstring Dump(const CParam& top) {
  std::wstring dump;
  std::vector<std::pair<const CParam*, int> > pending(1, std::make_pair(&top, 0));
  while (!pending.empty()) {
    const CParam* param = pending.back().first;
    const int depth = pending.back().second;
    pending.pop_back();
    dump += std::wstring(size_t(depth), L' ') + param->GetName() + L"=" + param->GetValue() + L";";
    const std::vector<CParam*> children = param->GetChildren();
    for (size_t i = children.size(); i-- > 0;) pending.emplace_back(children[i], depth + 1);
  }
  return dump;
}

// Copying over a subtree of another shape (more, fewer or deeper children, other names,
// short and indexed lists) leaves exactly the source's shape, whatever was there before.
TEST(ParamCopy, CopyOverAnyShapeGivesTheSourceShape) {
  auto build = [](CParam& p, int children, int depth, const wchar_t* prefix) {
    for (int i = 0; i < children; ++i) {
      CParam* child = (i % 2) ? p.AddChild() : p.FindChildByName(prefix + IntToText(i), true);
      child->SetValue(std::wstring(prefix) + L" value number " + IntToText(i));
      CParam* deep = child;
      for (int d = 0; d < depth; ++d) deep = deep->FindChildByName(L"d" + IntToText(d), true);
    }
  };
  const int shapes[][2] = {{0, 0}, {1, 0}, {3, 2}, {8, 1}, {9, 0}, {40, 1}, {12, 3}};
  for (const auto& from : shapes) {
    for (const auto& over : shapes) {
      CParams tree;
      CParam* source = tree.GetRoot().FindChildByName(L"source", true);
      source->SetValue(L"s");
      build(*source, from[0], from[1], L"S");
      CParam* target = tree.GetRoot().FindChildByName(L"target", true);
      build(*target, over[0], over[1], L"T");
      target->CopyFrom(*source);
      std::wstring want = Dump(*source), got = Dump(*target);
      EXPECT_EQ(got.substr(got.find(L'=')), want.substr(want.find(L'=')))
          << from[0] << L" over " << over[0];
      EXPECT_EQ(target->GetName(), L"target");
      CheckTree(tree.GetRoot());
      for (int32_t i = 0; i < source->GetChildCount(); ++i)
        EXPECT_EQ(target->FindChildByName(source->GetChildAt(i)->GetName()), target->GetChildAt(i));
    }
  }
}

TEST(ParamDepth, HostileDepthNeedsNoStack) {
  bool ok = false;
  RunOnSmallStack([&ok] {
    // A chain 100,000 levels deep: built, copied, copied into itself, cleared, destroyed.
    CParams* tree = new CParams;
    CParam* bottom = &tree->GetRoot();
    for (int i = 0; i < 100000; ++i) bottom = bottom->FindChildByName(L"level", true);
    bottom->SetValue(L"bottom");
    CParam* copy = new CParam(tree->GetRoot());
    CParam* walk = copy;
    int depth = 0;
    while (walk->GetChildCount()) {
      walk = walk->GetChildAt(0, false);
      ++depth;
    }
    bool good = depth == 100000 && walk->GetValue() == L"bottom";
    CParam* top = tree->GetRoot().GetChildAt(0, false);
    top->GetChildAt(0, false)->CopyFrom(*top);  // into its own descendant
    walk = top;
    depth = 0;
    while (walk->GetChildCount()) {
      walk = walk->GetChildAt(0, false);
      ++depth;
    }
    good = good && depth == 100000 && walk->GetValue() == L"bottom";
    *copy = tree->GetRoot();
    delete tree;
    copy->GetChildAt(0, false)->ClearChildren();
    good = good && copy->GetChildCount() == 1;
    delete copy;

    // A qualifier of 10,000 components, created and destroyed.
    std::wstring qualifier = L"q";
    for (int i = 1; i < 10000; ++i) qualifier += (i % 2) ? L".#1" : L".n";
    CParamPath path;
    good = good && !ParseQualifier(qualifier, SourcePosition(), L"Param", path).IsNotEmpty();
    CParams deep;
    CParam* found = nullptr;
    good = good && deep.Find(path, found, true) && found && deep.Exists(path);
    deep.Unset(CParamPath(path.begin(), path.begin() + 1));
    good = good && deep.GetRoot().GetChildCount() == 0;
    ok = good;
  });
  EXPECT_TRUE(ok);
}

TEST(ParamSize, MillionChildren) {
  CParams tree;
  CParam* big = Make(tree, L"big");
  const int32_t count = 1000000;
  for (int32_t i = 0; i < count; ++i) big->AddChild()->SetValue((count - i) % 1000);
  EXPECT_EQ(big->GetChildCount(), count);
  EXPECT_EQ(big->GetChildAt(-1, false)->GetKey().index, count - 1);
  const std::wstring lastName = big->GetChildAt(-1, false)->GetKey().name;
  EXPECT_EQ(big->FindChildByName(lastName, false), big->GetChildAt(-1, false));

  CParam copy(*big);
  EXPECT_EQ(copy.GetChildCount(), count);
  EXPECT_EQ(copy.FindChildByName(lastName)->GetKey().index, count - 1);

  copy.SortChildren(SortOrderValue, false);
  const std::vector<CParam*> sorted = copy.GetChildren();
  bool ordered = true;
  for (int32_t i = 1; i < count && ordered; ++i) {
    const std::wstring& before = sorted[i - 1]->GetValue();
    const std::wstring& after = sorted[i]->GetValue();
    ordered =
        sorted[i]->GetIndex() == i &&
        (before < after || (before == after && NameNumber(sorted[i - 1]) < NameNumber(sorted[i])));
  }
  EXPECT_TRUE(ordered);
  copy.SortChildren(SortOrderName, true);
  copy.SortChildren(SortOrderNumber, false);

  // Taking from the end and the front, then deleting the whole list.
  for (int i = 0; i < 1000; ++i) delete big->GetChildAt(-1, false);
  delete big->GetChildAt(0, false);
  EXPECT_EQ(big->GetChildCount(), count - 1001);
  EXPECT_EQ(big->GetChildAt(-1, false)->GetKey().index, count - 1002);
  EXPECT_EQ(big->GetChildAt(0, false)->GetKey().index, 0);
  EXPECT_EQ(CheckTree(*big), size_t(count - 1001));
  tree.Unset(Path(L"big"));
  EXPECT_EQ(tree.GetRoot().GetChildCount(), 0);
}

}  // namespace
