#include "engine/functions/FunctionEncode.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/codecs/Formats.h"
#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

int CFunctionEncode::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"what") return AssignArgument(m_pWhat, part);
  if (lcName == L"for") return AssignArgument(m_pFor, part);
  return kArgUnknown;
}

CErrorText CFunctionEncode::Execute(CProcessingContext& context, std::wstring& output) {
  std::wstring keyword;
  CErrorText error = EvaluateArgument(*this, m_pFor, L"For", context, keyword, false);
  if (error.IsNotEmpty()) return error;
  const CFormat* format = FindEncodeFormat(keyword);
  if (format && !format->isTree && format->encodeTextTo && m_pWhat && m_pWhat->type == PartQualifier) {
    // The value encoded from where it is, without a copy first.
    const CParam* what = nullptr;
    error = FindArgumentParam(*this, m_pWhat, L"What", context, what);
    if (error.IsNotEmpty()) return error;
    format->encodeTextTo(what->GetValue(), output);
    return error;
  }
  if (format && !format->isTree) {
    // A text format reads the value only: no copy of the parameter's subtree.
    std::wstring text;
    error = EvaluateArgument(*this, m_pWhat, L"What", context, text, false);
    if (error.IsNotEmpty()) return error;
    format->encodeText(text);
    output.swap(text);
    return error;
  }
  // A detached copy: a qualifier gives the named parameter with its whole subtree.
  CParam what;
  error = EvaluateArgumentToParam(*this, m_pWhat, L"What", context, what, false);
  if (error.IsNotEmpty()) return error;
  output = what.GetValue();
  if (!format) {
    AddUnknownOptionError(error, keyword, *m_pFor);
    return error;
  }
  if (format->isTree)
    error = format->encodeTree(what, output);
  else
    format->encodeText(output);
  return error;
}

}  // namespace NQuorvel
