#include "engine/functions/FunctionAddSubParams.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"
#include "engine/functions/ParamTarget.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionAddSubParams::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"value") return AppendArgument(m_Values, part);
  return kArgUnknown;
}

CErrorText CFunctionAddSubParams::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  CParam value;
  if (m_Values.empty())
    return EvaluateArgumentToParam(*this, nullptr, L"Value", context, value, false);
  // Each value is taken before its sub-parameter is added, and the target is found anew
  // after every evaluation, which may have moved or deleted it. Values added before a
  // failing one stay.
  for (const CParsePartHandle& part : m_Values) {
    error = EvaluateArgumentToParam(*this, part.Get(), L"Value", context, value, false);
    if (error.IsNotEmpty()) return error;
    if (CParam* target = FindOrCreateParam(context, param.path))
      target->AddChild()->CopyFrom(value);
  }
  return error;
}

}  // namespace NQuorvel
