#include "engine/functions/FunctionSet.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"
#include "engine/functions/ParamTarget.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionSet::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"to") return AssignArgument(m_pTo, part);
  return kArgUnknown;
}

CErrorText CFunctionSet::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  // The new contents are taken into a detached parameter first: "to" may name the target
  // or a part of it, and an error in it must leave the tree as it was.
  CParam value;
  if (m_pTo) {
    error = EvaluateArgumentToParam(*this, m_pTo, L"To", context, value, false);
    if (error.IsNotEmpty()) return error;
  }
  if (CParam* target = FindOrCreateParam(context, param.path)) target->CopyFrom(value);
  return error;
}

}  // namespace NQuorvel
