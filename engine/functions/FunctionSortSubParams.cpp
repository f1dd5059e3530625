/*
 * Sorts the direct sub-parameters of one existing parameter and, with the recurse flag, those of
 * the parameters below it too. The qualifier and the sort order are evaluated before anything is
 * reordered, so an error in either leaves the tree's order as it was.
 */
#include "engine/functions/FunctionSortSubParams.h"

#include "engine/Evaluator.h"
#include "engine/ParamWalk.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

int CFunctionSortSubParams::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  int answer = SetOrderArgument(lcName, part);
  // Any answer but kArgUnknown belongs to "orderby" and is final.
  if (answer != kArgUnknown) return answer;
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"recurse") return AssignArgument(m_pRecurse, part);
  return kArgUnknown;
}

CErrorText CFunctionSortSubParams::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  // These defaults stand when "orderby" is not given.
  ESortOrder order = SortOrderValue;
  bool descending = false;
  error = GetSortOrder(context, order, descending);
  if (error.IsNotEmpty()) return error;
  CParam* found = nullptr;
  error = FindParamOrFail(context, param, *m_pParam, found);
  if (!found) return error;
  // The walk below gives only what lies under found, so found itself is sorted here.
  found->SortChildren(order, descending);
  if (!m_pRecurse) return error;
  // Every parameter of the subtree sorts its own sub-parameters as the walk gives it.
  CParamEditWalk walk(*found);
  while (CParam* below = walk.Next()) below->SortChildren(order, descending);
  return error;
}

}  // namespace NQuorvel
