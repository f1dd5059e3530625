/*
 * Turns named arguments into one condition, evaluates it, and repeats a body while or until it
 * holds. SetConditionArgument looks a name up in the table and files its part and comparison kind
 * in the members. EvaluateCondition reads those members without changing them, and RunLoop calls
 * it anew in each pass, so it sees what the body changed. The arguments must be set before either
 * runs, since a condition without a kind is an error.
 */
#include "engine/functions/FunctionCompare.h"

#include <cstdint>

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/TextUtils.h"
#include "engine/functions/ParamTarget.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

enum ESlot { SlotWhat, SlotComparand, SlotNot, SlotCaseSensitive };

// The names are in lower case because SetConditionArgument compares them exactly with its lcName.
const struct {
  const wchar_t* lcName;
  ESlot slot;
  CFunctionCompare::EComparison comparison;  // ComparisonNone: leaves the kind unchanged
  const wchar_t* displayName;
} kConditionArguments[] = {
    {L"what", SlotWhat, CFunctionCompare::ComparisonNone, L"What"},
    {L"paramset", SlotWhat, CFunctionCompare::ComparisonParamSet, L"ParamSet"},
    {L"paramnotset", SlotWhat, CFunctionCompare::ComparisonParamNotSet, L"ParamNotSet"},
    {L"is", SlotComparand, CFunctionCompare::ComparisonIs, L"Is"},
    {L"isnot", SlotComparand, CFunctionCompare::ComparisonIsNot, L"IsNot"},
    {L"islowerthan", SlotComparand, CFunctionCompare::ComparisonIsLowerThan, L"IsLowerThan"},
    {L"islowerthaneq", SlotComparand, CFunctionCompare::ComparisonIsLowerThanEq, L"IsLowerThanEq"},
    {L"isgreaterthan", SlotComparand, CFunctionCompare::ComparisonIsGreaterThan, L"IsGreaterThan"},
    {L"isgreaterthaneq", SlotComparand, CFunctionCompare::ComparisonIsGreaterThanEq,
     L"IsGreaterThanEq"},
    {L"not", SlotNot, CFunctionCompare::ComparisonNone, L""},
    {L"casesensitive", SlotCaseSensitive, CFunctionCompare::ComparisonNone, L""},
};

// Code unit by code unit as unsigned 16-bit values, A-Z folded to a-z unless caseSensitive;
// a text orders before every longer text that begins with it. <0, 0 or >0.
int CompareTexts(const std::wstring& a, const std::wstring& b, bool caseSensitive) {
  // "ab" against "abc": n is 2, both units are equal, and the shorter length then gives -1.
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Folding can change the order, not just equality: "Z" (90) comes before "_" (95) when case
    // counts, but after it once folded to "z" (122).
    unsigned ca = caseSensitive ? unsigned(a[i]) : unsigned(FoldLowerAZ(a[i]));
    unsigned cb = caseSensitive ? unsigned(b[i]) : unsigned(FoldLowerAZ(b[i]));
    // The first difference decides, so "10" orders before "9": digits are compared as characters,
    // not as numbers.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int CFunctionCompare::SetConditionArgument(const std::wstring& lcName,
                                           const CParsePartHandle& part) {
  for (const auto& row : kConditionArguments) {
    if (lcName != row.lcName) continue;
    CParsePart** slot = row.slot == SlotWhat        ? &m_pWhat
                        : row.slot == SlotComparand ? &m_pComparand
                        : row.slot == SlotNot       ? &m_pNot
                                                    : &m_pCaseSensitive;
    int answer = AssignArgument(*slot, part);
    // A part that is not accepted returns before the kind and display name are touched, so these
    // still describe the arguments accepted so far.
    if (answer != kArgAccepted) return answer;
    // The order of the arguments does not matter: "what" carries ComparisonNone, so given before
    // or after "is" it leaves ComparisonIs in force.
    if (row.comparison != ComparisonNone) m_Comparison = row.comparison;
    if (row.slot == SlotComparand) m_ComparandName = row.displayName;
    return kArgAccepted;
  }
  return kArgUnknown;
}

CErrorText CFunctionCompare::EvaluateCondition(CProcessingContext& context, bool& result) const {
  CErrorText error;
  result = false;
  bool holds = false;
  if (m_Comparison == ComparisonParamSet || m_Comparison == ComparisonParamNotSet) {
    const wchar_t* name = m_Comparison == ComparisonParamSet ? L"ParamSet" : L"ParamNotSet";
    std::wstring text;
    CParamPath path;
    error = EvaluateParamPathArgument(*this, context, m_pWhat, name, true, text, path);
    if (error.IsNotEmpty()) return error;
    bool exists = context.GetParams().Exists(path);
    holds = m_Comparison == ComparisonParamSet ? exists : !exists;
  } else if (m_Comparison == ComparisonNone) {
    CText message(40103, L"");
    FormatError(error, message.GetString(), GetCall()->position);
    return error;
  } else {
    std::wstring what, comparand;
    error = EvaluateArgument(*this, m_pWhat, L"What", context, what, false);
    if (error.IsNotEmpty()) return error;
    error = EvaluateArgument(*this, m_pComparand, m_ComparandName, context, comparand, false);
    if (error.IsNotEmpty()) return error;
    int order = CompareTexts(what, comparand, m_pCaseSensitive != nullptr);
    switch (m_Comparison) {
      case ComparisonIs: holds = order == 0; break;
      case ComparisonIsNot: holds = order != 0; break;
      case ComparisonIsLowerThan: holds = order < 0; break;
      case ComparisonIsLowerThanEq: holds = order <= 0; break;
      case ComparisonIsGreaterThan: holds = order > 0; break;
      case ComparisonIsGreaterThanEq: holds = order >= 0; break;
      default: break;
    }
  }
  // The flag flips the finished answer, so "not" together with "isnot" holds for equal texts.
  // Errors have returned earlier, with result still false and not flipped.
  result = m_pNot ? !holds : holds;
  return error;
}

int CFunctionCompare::SetLoopArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  int answer = SetConditionArgument(lcName, part);
  // Only kArgUnknown moves on to the loop's own names; any other answer about a condition argument
  // goes back to the caller as it is.
  if (answer != kArgUnknown) return answer;
  if (lcName == L"loopnumber") return AssignArgument(m_pLoopNumber, part);
  if (lcName == L"do") return AssignArgument(m_pDo, part);
  return kArgUnknown;
}

CErrorText CFunctionCompare::RunLoop(CProcessingContext& context, std::wstring& output,
                                     bool testFirst) {
  std::wstring text;
  CParamPath loopNumber;
  // Evaluated once, before the first pass: the body cannot redirect the number to another
  // parameter later.
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pLoopNumber, L"LoopNr", false, text, loopNumber);
  if (error.IsNotEmpty()) return error;
  CLoopTarget loopNumberTarget(loopNumber);
  for (int64_t pass = 1;; ++pass) {
    // Set before the condition and the body, so both can read the current number. When the
    // condition of while fails in pass 3, the number is already 3 although the body ran twice.
    if (m_pLoopNumber) loopNumberTarget.SetNumber(context, pass);
    bool holds = false;
    if (testFirst) {
      error = EvaluateCondition(context, holds);
      // One return serves both ends: error is empty when the condition merely stopped holding,
      // which reports success.
      if (error.IsNotEmpty() || !holds) return error;
    }
    error = AppendArgumentText(*this, m_pDo, L"Do", context, output);
    if (error.IsNotEmpty()) return error;
    // Testing after the body means that until runs it at least once, even if the condition held
    // from the start.
    if (!testFirst) {
      error = EvaluateCondition(context, holds);
      if (error.IsNotEmpty() || holds) return error;
    }
  }
}

}  // namespace NQuorvel
