#include "engine/functions/FunctionUntil.h"

#include <cstdint>

#include "engine/Evaluator.h"
#include "engine/functions/ParamTarget.h"

namespace NQuorvel {

int CFunctionUntil::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  int answer = SetConditionArgument(lcName, part);
  if (answer != kArgUnknown) return answer;
  if (lcName == L"loopnumber") return AssignArgument(m_pLoopNumber, part);
  if (lcName == L"do") return AssignArgument(m_pDo, part);
  return kArgUnknown;
}

CErrorText CFunctionUntil::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring text;
  CParamPath loopNumber;
  CErrorText error = EvaluateParamPathArgument(*this, context, m_pLoopNumber, L"LoopNr", false, text, loopNumber);
  if (error.IsNotEmpty()) return error;
  for (int64_t pass = 1;; ++pass) {
    if (m_pLoopNumber) SetParamNumber(context, loopNumber, pass);
    std::wstring body;
    error = EvaluateArgument(*this, m_pDo, L"Do", context, body, false);
    if (error.IsNotEmpty()) return error;
    output += body;
    bool holds = false;
    error = EvaluateCondition(context, holds);
    if (error.IsNotEmpty() || holds) return error;
  }
}

}  // namespace NQuorvel
