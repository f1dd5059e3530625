// The shortcuts that keep per-part and per-pass costs down: the shared context text of
// parse positions, lookups by a folded name, single-value copies, and the one-name
// qualifier path of the evaluator, each checked against the general way.
#include <gtest/gtest.h>

#include <string>

#include "engine/Content.h"
#include "engine/ErrorText.h"
#include "engine/Params.h"
#include "engine/Parser.h"
#include "engine/ProcessingContext.h"

using namespace NQuorvel;

namespace {

// The step is not isolated, so it runs directly on the parameters the caller has set up. The error
// is overwritten by each run, which lets one variable serve a series of them.
std::wstring RunTemplate(CProcessingContext& context, const std::wstring& text, CErrorText& error) {
  std::wstring output;
  CStringContentSource source(text);
  CStringContentDest dest(&output);
  error = context.ProcessTemplate(source, dest, false);
  return output;
}

}  // namespace

TEST(SharedText, CopiesShareOneTextAndCompareByValue) {
  CSharedText empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty, L"");
  CSharedText a(L"file \"x\"");
  CSharedText b = a;
  // Comparing addresses proves that the copy refers to the same string; comparing values would
  // also pass for a duplicate.
  EXPECT_EQ(&a.Get(), &b.Get());
  EXPECT_EQ(a, std::wstring(L"file \"x\""));
  EXPECT_NE(a, empty);
  CErrorText error;
  // The position takes the shared text as its context, and the formatted message must contain it
  // unchanged.
  FormatError(error, L"Bad", SourcePosition(3, 1, 4, b));
  EXPECT_NE(error.GetErrorText().find(L"file \"x\""), std::wstring::npos);
}

TEST(SharedText, EveryPartOfATemplateSharesTheContext) {
  CParser parser;
  // The root gets three children: the literal "a", the call and the literal "b". The second
  // argument of the call, y, holds content with a nested call, so parts at several depths are
  // covered.
  ASSERT_FALSE(parser.Parse(L"a<#f x:\"1\" y:(g z)#>b", L"file \"t.txt\"").IsNotEmpty());
  const CParsePart& root = *parser.GetRoot().Get();
  const CParsePart& call = *root.children[1].Get();
  const CParsePart& content = *call.children[1].Get();
  // The address is the reference for the checks below. Equal text at another address would mean
  // that a part had made its own copy.
  const std::wstring* shared = &root.children[0]->position.context.Get();
  EXPECT_EQ(*shared, L"file \"t.txt\"");
  EXPECT_EQ(&call.position.context.Get(), shared);
  EXPECT_EQ(&content.children[0]->position.context.Get(), shared);
  EXPECT_EQ(&root.children[2]->position.context.Get(), shared);
}

TEST(ParamLookup, ByLowerNameFindsWhatFindChildByNameFinds) {
  CParam root;
  CParam* mixed = root.FindChildByName(L"MiXed-Name_1", true);
  root.FindChildByName(L"other", true);
  // The caller must fold the name beforehand. The stored name keeps its mixed case, yet the
  // lower-case form finds the same node as the general lookup.
  EXPECT_EQ(root.FindChildByLowerName(L"mixed-name_1"), mixed);
  EXPECT_EQ(root.FindChildByLowerName(L"MiXed-Name_1"), nullptr);  // not folded: no match
  EXPECT_EQ(static_cast<const CParam&>(root).FindChildByLowerName(L"other"),
            root.FindChildByName(L"OTHER", false));
  // An empty name matches nothing, even though the root has children.
  EXPECT_EQ(root.FindChildByLowerName(L""), nullptr);
}

TEST(ParamLookup, CopyOfASingleValueReplacesSubtreeAndKeepsKey) {
  CParam root;
  CParam* target = root.FindChildByName(L"t", true);
  target->SetValue(L"old");
  // Gives the target a child, so that the copy from a childless source has a subtree to remove.
  target->AddChild()->SetValue(L"kid");
  CParam source;
  source.SetValue(L"new value longer than the small buffer");
  target->CopyFrom(source);
  EXPECT_EQ(target->GetValue(), source.GetValue());
  EXPECT_EQ(target->GetChildCount(), 0);
  EXPECT_EQ(target->GetKey().name, L"t");
  // The copy replaces the value and children but not the key, so the parent still finds the same
  // node under its name.
  EXPECT_EQ(root.FindChildByName(L"T", false), target);
}

// One-name qualifiers take the shortcut; the others, and every error, the parsed path.
TEST(QualifierArguments, OneNameAndPathsGiveTheSameValuesAndErrors) {
  CProcessingContext context;
  CParam& root = context.GetParams().GetRoot();
  root.FindChildByName(L"Greeting", true)->SetValue(L"hi");
  CParam* list = root.FindChildByName(L"list", true);
  // This child has no name and is reached by position as "list.#1". "Named" is added after it and
  // is reached by name, in either case.
  list->AddChild()->SetValue(L"first");
  list->FindChildByName(L"Named", true)->SetValue(L"second");
  CErrorText error;
  // The text "hi" has nothing to escape in HTML, so the output is the parameter's value, found
  // although the script spells its name in capitals.
  EXPECT_EQ(RunTemplate(context, L"<#encode for:\"html\" what:GREETING#>", error), L"hi");
  EXPECT_FALSE(error.IsNotEmpty());
  EXPECT_EQ(
      RunTemplate(context,
                  L"<#encode for:\"html\" what:list.#1#>|<#encode for:\"html\" what:LIST.named#>",
                  error),
      L"first|second");
  EXPECT_FALSE(error.IsNotEmpty());
  // Each second entry is a fragment searched for in the message, so the position around it is not
  // checked. The cases are an unset single name, an unset child name, an index that is not a
  // number, and index 9 in a list of two.
  const wchar_t* failing[][2] = {
      {L"<#encode for:\"html\" what:missing#>",
       L"Parameter \"missing\" is not set when evaluating argument \"what\""},
      {L"<#encode for:\"html\" what:list.gone#>", L"Parameter \"list.gone\" is not set"},
      {L"<#encode for:\"html\" what:list.#x#>", L"Invalid numeric parameter index \"#x\""},
      {L"<#encode for:\"html\" what:list.#9#>", L"Parameter \"list.#9\" is not set"},
  };
  for (const auto& c : failing) {
    RunTemplate(context, c[0], error);
    EXPECT_NE(error.GetErrorText().find(c[1]), std::wstring::npos) << error.GetErrorText().c_str();
  }
}
