/*
 * Empties a parameter of its sub-parameters while leaving the parameter itself in place.
 */
#include "engine/functions/FunctionUnsetSubParams.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

int CFunctionUnsetSubParams::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  return kArgUnknown;
}

CErrorText CFunctionUnsetSubParams::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  // A plain lookup is used rather than find-or-create, so a missing parameter is skipped and not
  // brought into being by the call.
  if (CParam* found = LookUpParam(context, param.path)) found->ClearChildren();
  return error;
}

}  // namespace NQuorvel
