/*
 * Looks up an existing parameter and outputs how many direct sub-parameters it has, without
 * changing the tree.
 */
#include "engine/functions/FunctionSubParamCount.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

int CFunctionSubParamCount::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  return kArgUnknown;
}

CErrorText CFunctionSubParamCount::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  CParam* found = nullptr;
  error = FindParamOrFail(context, param, *m_pParam, found);
  // Without a parameter the output stays empty and error carries the outcome, which keeps a
  // missing parameter distinct from one with a count of zero.
  if (found) output = IntToText(found->GetChildCount());
  return error;
}

}  // namespace NQuorvel
