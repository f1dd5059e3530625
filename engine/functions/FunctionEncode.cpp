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
  output.clear();
  return ExecuteAppend(context, output);
}

const CFormat* CFunctionEncode::FindFormat(CProcessingContext& context, std::wstring& keyword,
                                           CErrorText& error) {
  // A quoted keyword names the same format at every evaluation: looked up once.
  if (m_pFor && m_pFor->type == PartQuoted) {
    if (!m_QuotedFormatFound) {
      m_pQuotedFormat = FindEncodeFormat(m_pFor->value);
      m_QuotedFormatFound = true;
    }
    if (m_pQuotedFormat) return m_pQuotedFormat;
  }
  error = EvaluateArgument(*this, m_pFor, L"For", context, keyword, false);
  return error.IsNotEmpty() ? nullptr : FindEncodeFormat(keyword);
}

CErrorText CFunctionEncode::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  std::wstring keyword;
  CErrorText error;
  const CFormat* format = FindFormat(context, keyword, error);
  if (error.IsNotEmpty()) return error;
  if (format && !format->isTree && format->encodeTextTo && m_pWhat &&
      m_pWhat->type == PartQualifier) {
    // The value encoded from where it is straight into the output, without a copy first.
    const CParam* what = nullptr;
    error = FindArgumentParam(*this, m_pWhat, L"What", context, what);
    if (error.IsNotEmpty()) return error;
    format->encodeTextTo(what->GetValue(), output);
    return error;
  }
  std::wstring result;
  if (format && !format->isTree) {
    // A text format reads the value only: no copy of the parameter's subtree.
    error = EvaluateArgument(*this, m_pWhat, L"What", context, result, false);
    if (error.IsNotEmpty()) return error;
    format->encodeText(result);
  } else {
    // A detached copy: a qualifier gives the named parameter with its whole subtree.
    CParam what;
    error = EvaluateArgumentToParam(*this, m_pWhat, L"What", context, what, false);
    if (error.IsNotEmpty()) return error;
    result = what.GetValue();
    if (!format) {
      AddUnknownOptionError(error, keyword, *m_pFor);
      return error;
    }
    if (format->isTree) error = format->encodeTree(what, result);
    else format->encodeText(result);
    if (error.IsNotEmpty()) return error;
  }
  output += result;
  return error;
}

}  // namespace NQuorvel
