/*
 * Outputs the value of one parameter; Execute is ExecuteAppend on a cleared output, so both share
 * one lookup and one rule for missing parameters.
 */
#include "engine/functions/FunctionUse.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

int CFunctionUse::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"skipifmissing") return AssignArgument(m_pSkipIfMissing, part);
  return kArgUnknown;
}

CErrorText CFunctionUse::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  return ExecuteAppend(context, output);
}

// output may already hold the caller's text, so it is only added to, and stays untouched on an
// error.
CErrorText CFunctionUse::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  CPathArgument qualifier;
  CParam* param = nullptr;
  CErrorText error = FindParamOfPathArgument(*this, context, m_pParam, L"Param", qualifier, param);
  if (error.IsNotEmpty()) return error;
  // A null param without an error means missing: skipifmissing then adds nothing.
  if (param) output += param->GetValue();
  else if (!m_pSkipIfMissing) AddParamNotSetError(error, qualifier.text, *m_pParam);
  return error;
}

}  // namespace NQuorvel
