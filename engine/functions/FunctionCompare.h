// The condition shared by if, while and until: a parameter that must (not) exist, or a
// comparison of two texts. Never created by the factory.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionCompare : public CFunction {
public:
  enum EComparison {
    ComparisonParamSet = 0,
    ComparisonParamNotSet,
    ComparisonIs,
    ComparisonIsNot,
    ComparisonIsLowerThan,
    ComparisonIsLowerThanEq,
    ComparisonIsGreaterThan,
    ComparisonIsGreaterThanEq,
    ComparisonNone
  };

  CFunctionCompare() {}
  virtual ~CFunctionCompare() {}

  // Takes the condition arguments: kArgUnknown for any other name, so the caller tries its
  // own. "what", "paramset" and "paramnotset" share one slot, the six comparisons another;
  // every argument that names a kind sets it, so the last of them decides.
  int SetConditionArgument(const std::wstring& lcName, const CParsePartHandle& part);
  // Evaluates the condition afresh; result is false whenever an error is returned.
  CErrorText EvaluateCondition(CProcessingContext& context, bool& result) const;

protected:
  // The loop of while (testFirst: the condition before each pass, running while it holds) and
  // until (the condition after each pass, running until it holds), with their "loopnumber"
  // and "do" arguments taken by SetLoopArgument. The passes append to output.
  int SetLoopArgument(const std::wstring& lcName, const CParsePartHandle& part);
  CErrorText RunLoop(CProcessingContext& context, std::wstring& output, bool testFirst);

  CParsePart* m_pLoopNumber = nullptr;
  CParsePart* m_pDo = nullptr;
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pComparand = nullptr;
  CParsePart* m_pNot = nullptr;            // a flag: only its presence counts
  CParsePart* m_pCaseSensitive = nullptr;  // likewise
  EComparison m_Comparison = ComparisonNone;
  const wchar_t* m_ComparandName = L"";  // display name of the comparison given
};

}  // namespace NQuorvel
