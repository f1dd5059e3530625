/*
 * Evaluates the qualifier to a path and removes what the path names from the context's parameter
 * tree.
 */
#include "engine/functions/FunctionUnset.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionUnset::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  return kArgUnknown;
}

CErrorText CFunctionUnset::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  // A qualifier that fails to evaluate deletes nothing; its error is returned below instead.
  if (!error.IsNotEmpty()) context.GetParams().Unset(param.path);
  return error;
}

}  // namespace NQuorvel
