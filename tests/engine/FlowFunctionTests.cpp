// Conditions, loops, user functions and gate beyond what the template fixtures show: their
// message texts, runaway recursion against the nesting limit, the stack it takes, and the
// state a failing gate leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/Content.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/TextUtils.h"
#include "foundation/Text.h"

using namespace NQuorvel;

namespace {

struct TemplateRun {
  explicit TemplateRun(const std::wstring& text) {
    CStringContentSource source(text);
    CStringContentDest dest(&output);
    error = context.ProcessTemplate(source, dest, false).GetErrorText();
  }
  CProcessingContext context;
  std::wstring output;
  std::wstring error;
};

std::wstring FirstLine(const std::wstring& text) { return text.substr(0, text.find(L"\r\n")); }

size_t CountLines(const std::wstring& text, const std::wstring& part) {
  size_t count = 0;
  for (size_t from = 0; (from = text.find(part, from)) != std::wstring::npos; from += part.size())
    ++count;
  return count;
}

TEST(FlowFunctions, MessageTextsLoad) {
  EXPECT_EQ(CText(40100, L"").GetString(),
            L"Argument definition name \"[PARAM]\" contains indices");
  EXPECT_EQ(CText(40103, L"").GetString(),
            L"One of the arguments \"Is\", \"IsNot\", etc. is missing");
  EXPECT_EQ(CText(40121, L"").GetString(), L"\"[STEP]\" set to 0 in \"[FUNC]\" functie");
  EXPECT_EQ(CText(40150, L"").GetString(),
            L"Argument definition name \"[PARAM]\" is a position, not a name");
}

// f calls itself without end: the root and 1000 contents of f run, the 1001st content of f
// fails with 40106 at that content, and each of the 1001 calls adds its line.
TEST(FlowFunctions, SelfRecursionEndsAtTheNestingLimit) {
  TemplateRun run(L"<#makefunction name:\"f\" content:(f)#><#f#>");
  EXPECT_EQ(FirstLine(run.error),
            L"- Too many nested function calls (1000) at line 1, column 25, re-processed content");
  EXPECT_EQ(CountLines(run.error, L"\r\n"), 1001u);
  EXPECT_EQ(CountLines(run.error, L"- Error processing function \"f\" at line 1, column 34,"),
            1000u);
  EXPECT_EQ(CountLines(run.error, L"- Error processing function \"f\" at line 1, column 40,"), 1u);
  EXPECT_EQ(run.context.GetDepth(), 0);
}

// A loop whose body calls deeper: two contents per level (the function's and the body).
TEST(FlowFunctions, RecursionThroughLoopsEndsAtTheNestingLimit) {
  TemplateRun run(L"<#makefunction name:\"g\" content:(for from:\"1\" to:\"2\" do:(g))#><#g#>");
  EXPECT_EQ(FirstLine(run.error).substr(0, 43), L"- Too many nested function calls (1000) at ");
  EXPECT_EQ(CountLines(run.error, L"\r\n"), 1001u);
  EXPECT_EQ(run.context.GetDepth(), 0);
}

// f1 calls f2 ... calls fN, whose content is literal text: the root and N contents nest.
std::wstring Chain(int n) {
  std::wstring text;
  for (int i = 1; i < n; ++i)
    text += L"<#makefunction name:\"f" + std::to_wstring(i) + L"\" content:(f" +
            std::to_wstring(i + 1) + L")#>";
  text += L"<#makefunction name:\"f" + std::to_wstring(n) + L"\" content:(#>end<#)#>";
  return text + L"<#f1#>";
}

TEST(FlowFunctions, UserFunctionsNest1000Deep) {
  TemplateRun fits(Chain(1000));
  EXPECT_EQ(fits.error, L"");
  EXPECT_EQ(fits.output, L"end");
  TemplateRun beyond(Chain(1001));
  EXPECT_EQ(FirstLine(beyond.error).substr(0, 43), L"- Too many nested function calls (1000) at ");
}

// 1001 levels of a user function calling itself, and of one calling itself through if.
DWORD WINAPI RecurseToTheLimit(void* result) {
  bool ended = true;
  for (const wchar_t* text : {L"<#makefunction name:\"f\" optarg:\"a\" content:(f)#><#f#>",
                              L"<#makefunction name:\"f\" arg:\"a\" content:(if what:a is:\"x\" "
                              L"then:(f a:a))#><#f a:\"x\"#>"}) {
    TemplateRun run(text);
    ended = ended && FirstLine(run.error).find(L"Too many nested function calls (1000)") !=
                         std::wstring::npos;
  }
  *static_cast<bool*>(result) = ended;
  return 0;
}

// The program and the tests reserve 16 MiB of stack; runaway recursion must end at the
// nesting limit long before that, in every build type. Run it on a thread with a quarter of
// the reserve: a stack overflow there would end the test program.
TEST(FlowFunctions, RunawayRecursionFitsInAQuarterOfTheStack) {
  bool ended = false;
  HANDLE thread = CreateThread(nullptr, 4 * 1024 * 1024, &RecurseToTheLimit, &ended,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_TRUE(thread != nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(ended);
}

// A failing content restores nothing: the function it declared and the parameter it set
// stay, and the error is the content's.
TEST(FlowFunctions, FailingGateKeepsEveryChange) {
  TemplateRun run(
      L"<#gate content:(makefunction name:\"f\" content:\"x\";for from:\"1\" to:\"1\" value:\"p\" "
      L"do:\"\";"
      L"error text:\"fail\")#>");
  EXPECT_EQ(FirstLine(run.error), L"");
  EXPECT_NE(run.error.find(L"\r\n- fail\r\n"), std::wstring::npos);
  EXPECT_TRUE(run.context.GetUserFunctions().Find(L"f") != nullptr);
  EXPECT_TRUE(run.context.GetParams().GetRoot().FindChildByName(L"p") != nullptr);
}

}  // namespace

// Generated names come from one process-wide counter, so a loop target that creates fewer
// sub-parameters than its passes ask for shifts the names of every later template. Each
// loop below creates one new sub-parameter per pass that names a position past the end.
TEST(FlowFunctions, PositionTargetsGenerateANamePerCreatedParameter) {
  CParam probe;
  const int32_t before = TextToInt(probe.AddChild()->GetName().substr(5));
  TemplateRun loops(
      L"<#for from:\"1\" to:\"3\" value:\"L.#2\" do:\"\"#>"
      L"<#set param:\"k\" to:\"\"#><#while what:k isnot:\"xx\" loopnumber:\"M.#9\""
      L" do:(set param:\"k\" to:(#>x<#use param:\"k\"#><#))#>");
  EXPECT_EQ(loops.error, L"");
  // L gets two (passes 1 and 2), M three (one per test of the condition).
  TemplateRun later(
      L"<#addsubparams param:\"n\" value:\"v\"#>"
      L"<#foreach in:\"n\" indexname:\"i\" do:(use param:\"i\")#>");
  EXPECT_EQ(later.error, L"");
  EXPECT_EQ(later.output, L"Param" + IntToText(before + 6));
}
