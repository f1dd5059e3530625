#include "engine/functions/FunctionError.h"

#include "engine/Evaluator.h"

namespace NQuorvel {

int CFunctionError::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"text") return AssignArgument(m_pText, part);
  return kArgUnknown;
}

CErrorText CFunctionError::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring text;
  CErrorText error = EvaluateArgument(*this, m_pText, L"Text", context, text, false);
  if (error.IsNotEmpty()) return error;
  // Even an empty text fails: the line is then "- " alone.
  AppendErrorLine(error, text);
  return error;
}

}  // namespace NQuorvel
