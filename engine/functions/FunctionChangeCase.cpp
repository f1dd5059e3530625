/*
 * Converts one evaluated text to the case that a second argument picks. SetArgument files both
 * parts first; Execute then evaluates the text before the option, and a failure in either returns
 * with the output still empty.
 */
#include "engine/functions/FunctionChangeCase.h"

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"
#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

int CFunctionChangeCase::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"what") return AssignArgument(m_pWhat, part);
  if (lcName == L"to") return AssignArgument(m_pTo, part);
  return kArgUnknown;
}

CErrorText CFunctionChangeCase::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring what, to;
  CErrorText error = EvaluateArgument(*this, m_pWhat, L"What", context, what, false);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pTo, L"To", context, to, false);
  if (error.IsNotEmpty()) return error;
  // The option is matched without regard to case, so "UPPER" works like "upper"; any other word,
  // an empty one included, adds an error.
  if (EqualsNoCase(to, L"lower")) output = ToLowerCopy(what);
  else if (EqualsNoCase(to, L"upper")) output = ToUpperCopy(what);
  else AddUnknownOptionError(error, to, *m_pTo);
  return error;
}

}  // namespace NQuorvel
