// Sizes no fixture file can hold: long lists and deep trees through the parameter and text
// functions. A quadratic step or a recursion as deep as the tree would show as a test that
// never ends or a crash; no timing is asserted.
#include <gtest/gtest.h>

#include <string>

#include "engine/Content.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"

using namespace NQuorvel;

namespace {

// The caller keeps the context, so parameters set by one template are there for the next call.
CErrorText Run(CProcessingContext& context, const std::wstring& templateText,
               std::wstring& output) {
  output.clear();
  CStringContentSource source(templateText);
  CStringContentDest dest(&output);
  return context.ProcessTemplate(source, dest, false);
}

// An error is recorded as a failure but does not stop the test; whatever output there is gets
// returned.
std::wstring RunOk(CProcessingContext& context, const std::wstring& templateText) {
  std::wstring output;
  CErrorText error = Run(context, templateText, output);
  EXPECT_FALSE(error.IsNotEmpty())
      << std::string(error.GetErrorText().begin(), error.GetErrorText().end());
  return output;
}

// The runs share one context and build on each other: split makes "l" for the later ones, and the
// search must come before the sort, because it expects "999999" at #1000000 and the descending
// sort moves it to #1.
TEST(ParamTextFunctions, MillionPiecesSplitJoinFindAndSort) {
  const int kCount = 1000000;
  CProcessingContext context;
  std::wstring text;
  // The longest piece is six digits and a comma, seven units, so eight for each piece spares
  // regrowth.
  text.reserve(size_t(kCount) * 8);
  for (int i = 0; i < kCount; ++i) {
    if (i) text += L',';
    text += std::to_wstring(i);
  }
  context.GetParams().GetRoot().FindChildByName(L"text", true)->SetValue(text);

  EXPECT_EQ(
      RunOk(context, L"<#split param:\"l\" what:text on:\",\"#><#subparamcount param:\"l\"#>"),
      L"1000000");
  EXPECT_EQ(RunOk(context, L"<#join param:\"l\" with:\",\"#>"), text);
  EXPECT_EQ(RunOk(context, L"<#findsubparam param:\"l\" value:\"999999\"#>"), L"#1000000");
  EXPECT_EQ(RunOk(context, L"<#count what:\",\" in:text#>"), L"999999");
  EXPECT_EQ(RunOk(context, L"<#sub start:\"-6\" from:(replace what:\",\" by:\";\" in:text)#>"),
            L"999999");
  // As texts "999999" sorts last, "0" first.
  EXPECT_EQ(
      RunOk(context, L"<#sortsubparams param:\"l\" orderby:\"valuedesc\"#><#use param:\"l.#1\"#>"),
      L"999999");
  // After the sort l.#1 is "999999" and l.#-1, the last, is "0", so "m" gets those two values.
  EXPECT_EQ(RunOk(context,
                  L"<#setsubparams param:\"m\" to:l.#1 to:l.#-1#><#join param:\"m\" with:\"/\"#>"),
            L"999999/0");
  EXPECT_EQ(RunOk(context, L"<#set param:\"c\" to:l#><#subparamcount param:\"c\"#>"), L"1000000");
  std::wstring dump = RunOk(context, L"<#_writeparamtree param:\"l\"#>");
  EXPECT_NE(dump.find(L"\r\n  #1000000/\"Param"), std::wstring::npos);
}

// Each repeated value or to argument makes one sub-parameter, and sum adds up 100,000 ones, so the
// three results all equal the repeat count.
TEST(ParamTextFunctions, ManyRepeatedArguments) {
  const int kCount = 100000;
  std::wstring add = L"<#addsubparams param:\"l\"";
  std::wstring set = L"<#setsubparams param:\"m\"";
  std::wstring sum = L"<#sum";
  for (int i = 0; i < kCount; ++i) {
    add += L" value:\"v\"";
    set += L" to:\"w\"";
    sum += L" value:\"1\"";
  }
  add += L"#>";
  set += L"#>";
  sum += L"#>";
  CProcessingContext context;
  EXPECT_EQ(
      RunOk(context, add + set + L"<#subparamcount param:\"l\"#>,<#subparamcount param:\"m\"#>"),
      L"100000,100000");
  EXPECT_EQ(RunOk(context, sum), L"100000");
}

TEST(ParamTextFunctions, DeepTreesAreWalkedWithoutRecursion) {
  const int kDepth = 300000;
  CProcessingContext context;
  CParam* p = context.GetParams().GetRoot().FindChildByName(L"d", true);
  // Each chain parameter gets its "z" before its next chain child, so a recursive search meets a
  // leaf beside the way down at each level.
  for (int i = 0; i < kDepth; ++i) {
    p = p->FindChildByName(i % 2 ? L"b" : L"a", true);
    p->FindChildByName(L"z", true)->SetValue(L"leaf");
  }
  p->SetValue(L"bottom");
  // The sibling "z" of each level sorts after the chain's "a" or "b" by name.
  EXPECT_EQ(RunOk(context, L"[<#findsubparam param:\"d\" value:\"nowhere\" recurse#>]"), L"[]");
  // The names on the way to "bottom" are one letter each: 300,000 letters and 299,999 dots give
  // 599,999.
  EXPECT_EQ(RunOk(context,
                  L"<#sortsubparams param:\"d\" orderby:\"namedesc\" recurse#>"
                  L"<#findsubparam param:\"d\" value:\"bottom\" recurse indextype:\"name\"#>")
                .size(),
            size_t(kDepth) * 2 - 1);
  // Descending order by name puts "z" first, so below the only child of "d" the chain goes on at
  // #2.
  EXPECT_EQ(RunOk(context, L"<#findsubparam param:\"d\" value:\"bottom\" recurse#>")
                .compare(0, 6, L"#1.#2."),
            0);
}

}  // namespace
