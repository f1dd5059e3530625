/*
 * Chooses between two arguments by a condition and appends the output of the chosen one. The
 * condition's own arguments and its evaluation belong to the base class. Execute clears the output
 * and hands over to ExecuteAppend, which keeps the text already there.
 */
#include "engine/functions/FunctionIf.h"

#include "engine/Evaluator.h"

namespace NQuorvel {

int CFunctionIf::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  int answer = SetConditionArgument(lcName, part);
  if (answer != kArgUnknown) return answer;
  if (lcName == L"then") return AssignArgument(m_pThen, part);
  if (lcName == L"else") return AssignArgument(m_pElse, part);
  return kArgUnknown;
}

CErrorText CFunctionIf::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  return ExecuteAppend(context, output);
}

CErrorText CFunctionIf::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  bool holds = false;
  CErrorText error = EvaluateCondition(context, holds);
  if (error.IsNotEmpty()) return error;
  // Only the branch taken is evaluated.
  if (holds) return AppendArgumentText(*this, m_pThen, L"Then", context, output);
  if (m_pElse) return AppendArgumentText(*this, m_pElse, L"Else", context, output);
  // Without "else" a false condition is no error and adds nothing.
  return error;
}

}  // namespace NQuorvel
