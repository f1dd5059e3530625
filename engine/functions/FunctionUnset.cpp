/*
 * Evaluates the path argument and has the parameter tree remove what it names, leaving the output
 * empty.
 */
#include "engine/functions/FunctionUnset.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionUnset::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  return kArgUnknown;
}

CErrorText CFunctionUnset::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  // There is no lookup beforehand, so a missing parameter raises no error here; a path that failed
  // to evaluate never reaches Unset.
  if (!error.IsNotEmpty()) context.GetParams().Unset(path);
  return error;
}

}  // namespace NQuorvel
