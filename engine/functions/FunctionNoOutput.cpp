/*
 * Evaluates the content into a local text that is thrown away, so that its effects remain; the
 * output is emptied on success and on failure alike.
 */
#include "engine/functions/FunctionNoOutput.h"

#include "engine/Evaluator.h"

namespace NQuorvel {

int CFunctionNoOutput::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"content") return AssignArgument(m_pContent, part);
  return kArgUnknown;
}

CErrorText CFunctionNoOutput::Execute(CProcessingContext& context, std::wstring& output) {
  std::wstring dropped;
  CErrorText error = EvaluateArgument(*this, m_pContent, L"Content", context, dropped, false);
  output.clear();
  return error;
}

}  // namespace NQuorvel
