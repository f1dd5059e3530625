#include "engine/functions/FunctionSetSubParams.h"

#include <memory>
#include <vector>

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"
#include "engine/functions/ParamTarget.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionSetSubParams::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"to") return AppendArgument(m_To, part);
  return kArgUnknown;
}

CErrorText CFunctionSetSubParams::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  // Every value is taken into a detached parameter before the old sub-parameters go, so a
  // value may name one of them, and an error changes nothing.
  std::vector<std::unique_ptr<CParam>> values;
  values.reserve(m_To.size());
  for (const CParsePartHandle& part : m_To) {
    values.emplace_back(new CParam);
    error = EvaluateArgumentToParam(*this, part.Get(), L"To", context, *values.back(), false);
    if (error.IsNotEmpty()) return error;
  }
  CParam* target = FindOrCreateParam(context, param.path);
  if (!target) return error;
  target->ClearChildren();
  for (std::unique_ptr<CParam>& value : values) {
    target->AddChild()->CopyFrom(*value);
    value.reset();  // each copy is dropped once placed, so the peak stays near one tree
  }
  return error;
}

}  // namespace NQuorvel
