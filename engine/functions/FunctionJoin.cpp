#include "engine/functions/FunctionJoin.h"

#include <vector>

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

int CFunctionJoin::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  int answer = SetOrderArgument(lcName, part);
  if (answer != kArgUnknown) return answer;
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"with") return AssignArgument(m_pWith, part);
  return kArgUnknown;
}

CErrorText CFunctionJoin::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring with;
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pWith, L"With", context, with, false);
  if (error.IsNotEmpty()) return error;
  ESortOrder order = SortOrderNumber;
  bool descending = false;
  error = GetSortOrder(context, order, descending);
  if (error.IsNotEmpty()) return error;
  CParam* found = nullptr;
  error = FindParamOrFail(context, param, *m_pParam, found);
  if (!found) return error;
  for (const CParam* child : found->SortedChildren(order, descending)) {
    if (!output.empty()) output += with;
    output += child->GetValue();
  }
  return error;
}

}  // namespace NQuorvel
