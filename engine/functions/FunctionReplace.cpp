#include "engine/functions/FunctionReplace.h"

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

int CFunctionReplace::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"what") return AssignArgument(m_pWhat, part);
  if (lcName == L"by") return AssignArgument(m_pBy, part);
  if (lcName == L"in") return AssignArgument(m_pIn, part);
  if (lcName == L"casesensitive") return AssignArgument(m_pCaseSensitive, part);
  return kArgUnknown;
}

CErrorText CFunctionReplace::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring what, by;
  CErrorText error = EvaluateArgument(*this, m_pWhat, L"What", context, what, false);
  if (error.IsNotEmpty()) return error;
  if (m_pBy) {
    error = EvaluateArgument(*this, m_pBy, L"By", context, by, false);
    if (error.IsNotEmpty()) return error;
  }
  error = EvaluateArgument(*this, m_pIn, L"In", context, output, false);
  if (error.IsNotEmpty()) return error;
  // Both build the result in one pass and never search what they inserted; the case-blind
  // one keeps the case of the text it does not replace.
  if (m_pCaseSensitive) ReplaceAll(output, what, by);
  else ReplaceAllNoCase(output, what, by);
  return error;
}

}  // namespace NQuorvel
