/*
 * Looks up one parameter by its evaluated path and writes the number of its direct children as
 * text, leaving the tree's contents to the lookup helper that creates nothing.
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
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  // A parameter without children gives 0, whereas a missing one gives an error and an empty
  // output.
  if (const CParam* param = LookUpParam(context, path)) output = IntToText(param->GetChildCount());
  else AddParamNotSetError(error, qualifier, *m_pParam);
  return error;
}

}  // namespace NQuorvel
