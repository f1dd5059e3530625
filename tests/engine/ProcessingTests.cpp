/*
 * Runs templates through a processing context and checks three things: the output, the exact error
 * text, and what stays behind in the parameter tree. A step takes text from a content source to a
 * content destination, either strings or files, and its last argument says whether the step is
 * isolated from the context. The evaluator tests parse a script holding a single call, pass its
 * arguments to a probe function, and evaluate them against parameters placed in the tree
 * beforehand. Expected errors contain line and column, so editing a script, even by a space, can
 * shift the numbers in its message.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/Content.h"
#include "engine/Evaluator.h"
#include "engine/Function.h"
#include "engine/Parser.h"
#include "engine/ProcessingContext.h"
#include "engine/TextUtils.h"
#include "foundation/CurDirChanger.h"
#include "tests/common/TempFolder.h"

using namespace NQuorvel;

namespace {

// The lookup ignores case: a parameter created as "_CurrentInFile" is found again as
// "_currentinfile". Without create, a missing name gives null, so dereference the result only
// where the parameter is known to exist.
CParam* Top(CProcessingContext& context, const wchar_t* name, bool create = false) {
  return context.GetParams().GetRoot().FindChildByName(name, create);
}

TEST(ProcessingContext, FreshContext) {
  CProcessingContext context;
  EXPECT_EQ(context.GetDepth(), 0);
  EXPECT_EQ(context.GetParams().GetRoot().GetChildCount(), 0);
  EXPECT_TRUE(context.GetUserFunctions().GetDefinitions().empty());
  EXPECT_EQ(context.GetCurrentSettings().context, L"");
  EXPECT_EQ(context.GetCurrentSettings().encoding.type, 0u);
}

TEST(ProcessingContext, BasePath) {
  CProcessingContext context;
  EXPECT_EQ(context.GetBasePath(), L"");
  Top(context, L"_CurrentInFile", true)->SetValue(std::wstring(L"C:\\data\\in.txt"));
  // With no base path set, the folder of the current input file is used: "C:\data\in.txt" gives
  // "C:\data".
  EXPECT_EQ(context.GetBasePath(), L"C:\\data");
  Top(context, L"_currentinfile")->SetValue(std::wstring(L"in.txt"));
  // There is no backslash to cut at, so the whole value comes back instead of an empty path.
  EXPECT_EQ(context.GetBasePath(), L"in.txt");
  context.SetBasePath(L"D:\\base");
  context.SetBasePath(L"E:\\base");
  // An explicit base path wins over the one derived from _CurrentInFile, and the later call
  // replaces the earlier one.
  EXPECT_EQ(context.GetBasePath(), L"E:\\base");
  // The two children are _CurrentInFile and a single entry for both SetBasePath calls, so the
  // second call reuses the first one's parameter.
  EXPECT_EQ(context.GetParams().GetRoot().GetChildCount(), 2);
}

TEST(ProcessingContext, NestingLimitAllows1001Evaluations) {
  CProcessingContext context;
  CParsePart part(PartContent);
  part.position = SourcePosition(4, 1, 5, L"ctx");
  // Entries made at depth 0 up to 1000 succeed, which is 1001 of them, although the message quotes
  // 1000. The entry attempted at depth 1001 is the first to be refused.
  for (int i = 0; i < 1001; ++i) ASSERT_FALSE(context.EnterFunction(part).IsNotEmpty()) << i;
  CErrorText error = context.EnterFunction(part);
  EXPECT_EQ(error.GetErrorText(),
            L"- Too many nested function calls (1000) at line 1, column 5, ctx");
  // The refused entry did not raise the depth: 1001 leaves bring it back to exactly 0.
  // LeaveFunction therefore pairs only with an EnterFunction that succeeded.
  for (int i = 0; i < 1001; ++i) context.LeaveFunction();
  EXPECT_EQ(context.GetDepth(), 0);
}

TEST(ProcessingContext, StringStepEvaluatesLiteralsAndSetsBuiltInParameters) {
  CProcessingContext context;
  std::wstring result;
  // Outside a call a doubled mark stands for one literal mark, so "#>#>" becomes "#>" and "<#<#"
  // becomes "<#". The single "#>" after "c" closes nothing and stays as it is.
  CStringContentSource source(L"a#>#>b<#<#c #> d");
  CStringContentDest dest(&result);
  ASSERT_FALSE(context.ProcessTemplate(source, dest, false).IsNotEmpty());
  EXPECT_EQ(result, L"a#>b<#c #> d");
  // Not isolated: the built-in parameters exist afterwards, with the empty text.
  for (const wchar_t* name : {L"_InFile", L"_CurrentFile", L"_OutFile"}) {
    ASSERT_TRUE(Top(context, name)) << name;
    EXPECT_EQ(Top(context, name)->GetValue(), L"");
  }
  EXPECT_EQ(context.GetCurrentSettings().context, L"");  // the step's record was popped
}

TEST(ProcessingContext, CopyContentNeverParses) {
  CProcessingContext context;
  std::wstring result;
  CStringContentSource source(L"<# broken ( #>");
  CStringContentDest dest(&result);
  // The same text would be an opened call with an unclosed parenthesis if it were parsed. Copying
  // also creates none of the built-in parameters that a template step leaves, hence the child
  // count of 0.
  ASSERT_FALSE(context.CopyContent(source, dest, false).IsNotEmpty());
  EXPECT_EQ(result, L"<# broken ( #>");
  EXPECT_EQ(context.GetParams().GetRoot().GetChildCount(), 0);
}

TEST(ProcessingContext, UnknownFunctionIsOneLineAndWritesNothing) {
  CProcessingContext context;
  std::wstring result = L"untouched";
  CStringContentSource source(L"x\n<# nosuch #>");
  CStringContentDest dest(&result);
  // The literal "x" and its line break come before the bad call, yet the destination keeps
  // "untouched": output is handed over only once the whole template has succeeded. Column 4 is the
  // "n" of "nosuch", after "<", "#" and a space, so the position is that of the name and not of
  // the opening mark.
  CErrorText error = context.ProcessTemplate(source, dest, true);
  EXPECT_EQ(error.GetErrorText(),
            L"- Unknown function type \"nosuch\" found at line 2, column 4, re-processed content");
  EXPECT_EQ(result, L"untouched");
}

TEST(ProcessingContext, IsolatedStepRestoresTreeAndFolder) {
  CProcessingContext context;
  Top(context, L"keep", true)->SetValue(std::wstring(L"1"));
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  std::wstring result;
  CStringContentSource source(L"text");
  CStringContentDest dest(&result);
  // Passing true isolates the step. The built-in parameters it needs are gone afterwards, and the
  // tree is back to the one child "keep".
  ASSERT_FALSE(context.ProcessTemplate(source, dest, true).IsNotEmpty());
  EXPECT_EQ(result, L"text");
  EXPECT_EQ(context.GetParams().GetRoot().GetChildCount(), 1);  // no _InFile left behind
  wchar_t after[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(before, after);
}

TEST(ProcessingContext, FileStepReadsBeforeAndWritesAfterTheFolderChange) {
  TempFolder folder(L"quorvel-step");
  CreateDirectoryW(folder.Path(L"in").c_str(), nullptr);
  ASSERT_TRUE(folder.Write(L"in\\t.txt", "\xEF\xBB\xBFhi"));
  {
    // Both relative names below depend on this folder being current when the step starts. If the
    // destination were resolved only after the step had changed folder, out.txt would not be found
    // here.
    CCurDirChanger here(folder.Path());
    CProcessingContext context;
    CFileContentSource source(L"in\\t.txt", 0, false, false, true);
    CFileContentDest dest(L"out.txt", 0, false, true);
    ASSERT_FALSE(context.ProcessTemplate(source, dest, true).IsNotEmpty());
    // Written in the folder that was current before the step, as UTF-8 with the mark read.
    EXPECT_EQ(ReadTestFile(L"out.txt"), "\xEF\xBB\xBFhi");
  }
}

// A function whose one argument "value" is read through the evaluators.
class CProbe : public CFunction {
public:
  // Names arrive already in lower case, so the comparison is exact. Names other than "value" are
  // answered with kArgUnknown.
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override {
    if (lcName == L"value") return AssignArgument(m_pValue, part);
    return kArgUnknown;
  }
  // Points into the parser's tree without owning the part. It stays null when the script has no
  // such argument, which is how the evaluators come to report it as missing.
  CParsePart* m_pValue = nullptr;
};

// Parses a script and binds its first call to a probe. The parser is declared first and so
// destroyed last, because call and probe both point into its tree.
struct ProbeCall {
  explicit ProbeCall(const wchar_t* script) {
    error = parser.Parse(script, L"ctx");
    // The script has to parse and start with the call, because the first child is taken before a
    // test looks at error. Leading text would make that child a literal.
    call = parser.GetRoot().Get()->children[0].Get();
    // Only the name passed to the probe is folded. The part keeps the spelling of the script,
    // which is why an error can quote "VALUE".
    for (const CParsePartHandle& a : call->children) probe.SetArgument(ToLowerCopy(a->name), a);
    probe.SetCall(call);
  }
  CParser parser;
  CErrorText error;
  CParsePart* call;
  CProbe probe;
};

TEST(Evaluators, TextFromEachKindOfArgument) {
  CProcessingContext context;
  Top(context, L"x", true)->SetValue(std::wstring(L"X-value"));
  // A quoted value is taken as text with each doubled quote reduced to one, a bare word reads the
  // parameter of that name, and a parenthesised value is processed as content. The two "missing"
  // errors use the name given by the caller, "Value", while the unset-parameter error uses the
  // script's own spelling. A missing argument is reported at the function name, column 3, and the
  // others at the argument, column 5.
  struct {
    const wchar_t* script;
    const wchar_t* text;
    const wchar_t* error;
  } cases[] = {
      {L"<#p value:\"q\"\"uote\"#>", L"q\"uote", L""},
      {L"<#p value:x#>", L"X-value", L""},
      {L"<#p value:(#>lit<#)#>", L"lit", L""},
      {L"<#p#>", L"", L"- Argument \"Value\" is missing at line 1, column 3, ctx"},
      {L"<#p value#>", L"", L"- Argument \"Value\" is missing a value at line 1, column 5, ctx"},
      {L"<#p VALUE:y#>", L"",
       L"- Parameter \"y\" is not set when evaluating argument \"VALUE\" at line 1, column 5, ctx"},
  };
  for (auto& c : cases) {
    ProbeCall call(c.script);
    ASSERT_FALSE(call.error.IsNotEmpty()) << call.error.GetErrorText().size();
    // The starting text shows that a successful evaluation replaces the old content instead of
    // appending to it. On failure the text is not checked.
    std::wstring text = L"junk";
    CErrorText error =
        EvaluateArgument(call.probe, call.probe.m_pValue, L"Value", context, text, false);
    EXPECT_EQ(error.GetErrorText(), c.error);
    if (!error.IsNotEmpty()) {
      EXPECT_EQ(text, c.text);
    }
  }
  ProbeCall flag(L"<#p value#>");
  std::wstring text;
  // With true as the last argument, a name without a value is accepted; the same script fails in
  // the table above, where false is passed.
  EXPECT_FALSE(EvaluateArgument(flag.probe, flag.probe.m_pValue, L"Value", context, text, true)
                   .IsNotEmpty());
}

TEST(Evaluators, ParamPathIsReadFromTheEvaluatedText) {
  CProcessingContext context;
  // The bare x is first evaluated to its text, "list.#2", and only that text is parsed as a path.
  // Indexes are written from 1 and stored from 0, so "#2" becomes 1.
  Top(context, L"x", true)->SetValue(std::wstring(L"list.#2"));
  std::wstring text;
  CParamPath path;
  ProbeCall indirect(L"<#p value:x#>");
  ASSERT_FALSE(EvaluateParamPathArgument(indirect.probe, context, indirect.probe.m_pValue, L"Param",
                                         true, text, path)
                   .IsNotEmpty());
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0].name, L"list");
  EXPECT_EQ(path[1].index, 1);

  ProbeCall absent(L"<#p#>");
  CParamPath untouched;
  // A null part is accepted when the argument is optional. The same call with true reports it as
  // missing, at the position of the call, since there is no argument to point at.
  EXPECT_FALSE(
      EvaluateParamPathArgument(absent.probe, context, nullptr, L"Param", false, text, untouched)
          .IsNotEmpty());
  EXPECT_EQ(
      EvaluateParamPathArgument(absent.probe, context, nullptr, L"Param", true, text, untouched)
          .GetErrorText(),
      L"- Argument \"Param\" is missing at line 1, column 3, ctx");
  // Two dots in a row leave an empty name between them, which is not a valid path.
  ProbeCall bad(L"<#p value:\"a..b\"#>");
  CParamPath badPath;
  EXPECT_TRUE(EvaluateParamPathArgument(bad.probe, context, bad.probe.m_pValue, L"Param", true,
                                        text, badPath)
                  .IsNotEmpty());
}

TEST(Evaluators, ParameterCopyTakesTheWholeSubtree) {
  CProcessingContext context;
  CParam* x = Top(context, L"x", true);
  x->SetValue(std::wstring(L"top"));
  x->FindChildByName(L"a", true)->SetValue(std::wstring(L"A"));
  CParam target;
  ProbeCall bare(L"<#p value:x#>");
  ASSERT_FALSE(
      EvaluateArgumentToParam(bare.probe, bare.probe.m_pValue, L"Value", context, target, false)
          .IsNotEmpty());
  EXPECT_EQ(target.GetValue(), L"top");
  EXPECT_EQ(target.GetChildValue(L"a"), L"A");
  // Quoting makes x plain text instead of a parameter name. The target still holds "top" and child
  // "a" from the copy above, so this also shows that a text value clears the old subtree.
  ProbeCall quoted(L"<#p value:\"x\"#>");
  ASSERT_FALSE(
      EvaluateArgumentToParam(quoted.probe, quoted.probe.m_pValue, L"Value", context, target, false)
          .IsNotEmpty());
  EXPECT_EQ(target.GetValue(), L"x");
  EXPECT_EQ(target.GetChildCount(), 0);
}

}  // namespace
