/*
 * Checks a registry that maps lower-cased function names to lists of reference-counted
 * definitions. A name first passes CheckName, which yields the spelled and the lower-cased form;
 * Add, Get and Delete take that pair, while Find takes the lower-cased text alone. Definitions are
 * told apart by address, and their lifetime is followed through the handle's count.
 */
#include <gtest/gtest.h>

#include "engine/UserFunctions.h"
#include "foundation/Text.h"

using namespace NQuorvel;

namespace {

// Uses EXPECT, not ASSERT, since the function returns a value: a bad name is reported and the test
// goes on.
FunctionName Name(const wchar_t* name) {
  FunctionName result;
  CErrorText error = CUserFunctions::CheckName(name, SourcePosition(), result);
  EXPECT_FALSE(error.IsNotEmpty()) << name;
  return result;
}

CUserFunctionHandle NewDefinition() { return CUserFunctionHandle(new CUserFunction); }

TEST(UserFunctions, MessageTextLoads) {
  EXPECT_EQ(CText(40111, L"").GetString(), L"The function name \"[NAME]\" is not valid");
}

TEST(UserFunctions, CheckName) {
  FunctionName name;
  CErrorText ok = CUserFunctions::CheckName(L"My-Func_2", SourcePosition(), name);
  EXPECT_FALSE(ok.IsNotEmpty());
  EXPECT_EQ(name.name, L"My-Func_2");
  EXPECT_EQ(name.lowerName, L"my-func_2");

  // [LINE] looks like a placeholder and must still come out as typed.
  const wchar_t* bad[] = {L"", L"a b", L"a.b", L"\u00e4", L"f(x)", L"[LINE]"};
  for (const wchar_t* text : bad) {
    CErrorText error = CUserFunctions::CheckName(text, SourcePosition(4, 2, 7, L"ctx"), name);
    EXPECT_EQ(error.GetErrorText(), std::wstring(L"- The function name \"") + text +
                                        L"\" is not valid at line 2, column 7, ctx")
        << text;
    EXPECT_EQ(name.name, L"My-Func_2") << "unchanged after a failure";
  }
}

TEST(UserFunctions, DefinitionsOfOneNameStackWithoutRegardToCase) {
  CUserFunctions registry;
  CUserFunctionHandle first = NewDefinition(), second = NewDefinition();
  registry.Add(Name(L"Fmt"), first);
  registry.Add(Name(L"fmt"), second);
  // Fmt and fmt share one entry whose list holds both, oldest first; Get returns the last.
  EXPECT_EQ(registry.GetDefinitions().size(), 1u);
  const CUserFunctions::DefinitionList* list = registry.Find(L"fmt");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].Get(), first.Get());
  EXPECT_EQ(registry.Find(L"FMT"), nullptr) << "Find takes the lower-cased name";

  CUserFunctionHandle got;
  ASSERT_TRUE(registry.Get(Name(L"FMT"), got));
  EXPECT_EQ(got.Get(), second.Get());
  // Add writes the spelling it was given into the definition, so the two keep different names
  // under one key.
  EXPECT_EQ(got->name, L"fmt");
  EXPECT_EQ(first->name, L"Fmt");

  // Delete takes off the newest definition and uncovers the one before. The entry itself goes with
  // its last definition, so Find then gives null rather than an empty list.
  registry.Delete(Name(L"FMT"));
  ASSERT_TRUE(registry.Get(Name(L"fmt"), got));
  EXPECT_EQ(got.Get(), first.Get());
  registry.Delete(Name(L"fmt"));
  EXPECT_EQ(registry.Find(L"fmt"), nullptr);
  EXPECT_TRUE(registry.GetDefinitions().empty());

  CUserFunctionHandle unchanged = first;
  EXPECT_FALSE(registry.Get(Name(L"fmt"), unchanged));
  EXPECT_EQ(unchanged.Get(), first.Get());
}

TEST(UserFunctions, DeletingAnUnknownNameChangesNothing) {
  CUserFunctions registry;
  registry.Add(Name(L"a"), NewDefinition());
  registry.Delete(Name(L"never"));
  EXPECT_EQ(registry.GetDefinitions().size(), 1u);
  ASSERT_NE(registry.Find(L"a"), nullptr);
  EXPECT_EQ(registry.Find(L"a")->size(), 1u);
}

TEST(UserFunctions, HandleWithoutValueIsNotAdded) {
  CUserFunctions registry;
  registry.Add(Name(L"f"), CUserFunctionHandle());
  registry.Add(Name(L"f"), CUserFunctionHandle(nullptr));
  EXPECT_TRUE(registry.GetDefinitions().empty());
}

// A definition lives while the registry, a copy of its map, or a caller holds it.
TEST(UserFunctions, CopiesShareDefinitionsAndRestore) {
  CUserFunctions registry;
  CUserFunctionHandle definition = NewDefinition();
  registry.Add(Name(L"keep"), definition);
  EXPECT_EQ(definition.GetCount(), 2u);

  CUserFunctions snapshot(registry);
  // Copying the registry copies handles, not functions: the count goes from 2 to 3.
  EXPECT_EQ(definition.GetCount(), 3u);
  registry.Add(Name(L"other"), NewDefinition());
  // The snapshot has its own map, so it still holds keep after this.
  registry.Delete(Name(L"keep"));
  EXPECT_EQ(registry.Find(L"keep"), nullptr);

  // SetDefinitions replaces the whole map rather than merging into it, which is why other is gone.
  registry.SetDefinitions(snapshot.GetDefinitions());
  EXPECT_EQ(registry.Find(L"other"), nullptr);
  CUserFunctionHandle got;
  ASSERT_TRUE(registry.Get(Name(L"KEEP"), got));
  EXPECT_EQ(got.Get(), definition.Get());

  CUserFunctions assigned;
  assigned = registry;
  EXPECT_EQ(definition.GetCount(), 5u);  // definition, registry, snapshot, got, assigned
}

}  // namespace
