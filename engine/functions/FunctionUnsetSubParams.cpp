/*
 * Removes the children of one parameter while the parameter itself stays in the tree.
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
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  // The lookup creates nothing, so a missing parameter stays missing. The null is passed over
  // without calling AddParamNotSetError, and the empty error is returned.
  if (CParam* param = LookUpParam(context, path)) param->ClearChildren();
  return error;
}

}  // namespace NQuorvel
