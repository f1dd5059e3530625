/*
 * Evaluates its one argument to a function name and has the context's user functions delete that
 * name. An evaluation error returns before Delete is reached; after Delete, the still empty error
 * reports success with no output text.
 */
#include "engine/functions/FunctionDeleteFunction.h"

#include "engine/Evaluator.h"
#include "engine/ProcessingContext.h"
#include "engine/UserFunctions.h"

namespace NQuorvel {

int CFunctionDeleteFunction::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"name") return AssignArgument(m_pName, part);
  return kArgUnknown;
}

CErrorText CFunctionDeleteFunction::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  FunctionName name;
  CErrorText error = EvaluateFunctionNameArgument(*this, m_pName, L"Name", context, name);
  if (error.IsNotEmpty()) return error;
  context.GetUserFunctions().Delete(name);
  return error;
}

}  // namespace NQuorvel
