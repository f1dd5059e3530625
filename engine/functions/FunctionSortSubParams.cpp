/*
 * Resolves a parameter path and a sort order, then has that parameter reorder its children, alone
 * or together with its whole subtree. The path and the order are both evaluated before the tree is
 * searched, because an evaluation may change the tree and leave an earlier pointer dangling.
 */
#include "engine/functions/FunctionSortSubParams.h"

#include <vector>

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

int CFunctionSortSubParams::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  // The base class sees the name first; any answer other than kArgUnknown is final and goes
  // straight back to the caller.
  int answer = SetOrderArgument(lcName, part);
  if (answer != kArgUnknown) return answer;
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"recurse") return AssignArgument(m_pRecurse, part);
  return kArgUnknown;
}

CErrorText CFunctionSortSubParams::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  ESortOrder order = SortOrderValue;
  bool descending = false;
  error = GetSortOrder(context, order, descending);
  if (error.IsNotEmpty()) return error;
  CParam* param = LookUpParam(context, path);
  if (!param) {
    AddParamNotSetError(error, qualifier, *m_pParam);
    return error;
  }
  if (!m_pRecurse) {
    param->SortChildren(order, descending);
    return error;
  }
  // Every parameter of the subtree sorts its own sub-parameters; each sort is independent
  // of the others, so a plain stack (no recursion) visits them in any order.
  std::vector<CParam*> pending(1, param);
  while (!pending.empty()) {
    CParam* current = pending.back();
    pending.pop_back();
    current->SortChildren(order, descending);
    const int32_t count = current->GetChildCount();
    // Children are pushed last to first, so the first one is popped next. Those without children
    // are left out, as they have nothing to sort, which keeps the stack small.
    for (int32_t i = count - 1; i >= 0; --i) {
      CParam* child = current->GetChildAt(i, false);
      if (child->GetChildCount() > 0) pending.push_back(child);
    }
  }
  return error;
}

}  // namespace NQuorvel
