#include "engine/functions/FunctionSet.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionSet::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"to") return AssignArgument(m_pTo, part);
  return kArgUnknown;
}

CErrorText CFunctionSet::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  // The new contents are taken into a detached parameter first: "to" may name the target
  // or a part of it, and an error in it must leave the tree as it was.
  CParam value;
  if (m_pTo) {
    error = EvaluateArgumentToParam(*this, m_pTo, L"To", context, value, false);
    if (error.IsNotEmpty()) return error;
  }
  CParam* target = nullptr;
  if (context.GetParams().Find(path, target, true)) target->CopyFrom(value);
  return error;
}

}  // namespace NQuorvel
