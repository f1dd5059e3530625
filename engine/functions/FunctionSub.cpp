/*
 * Cuts a range of characters out of a text. Both bounds are read as numbers and normalized to
 * 1-based positions against the text's length, which is why the text must be evaluated before they
 * are converted.
 */
#include "engine/functions/FunctionSub.h"

#include <climits>

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

int CFunctionSub::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"start") return AssignArgument(m_pStart, part);
  if (lcName == L"end") return AssignArgument(m_pEnd, part);
  if (lcName == L"from") return AssignArgument(m_pFrom, part);
  return kArgUnknown;
}

CErrorText CFunctionSub::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring start, end(L"0"), from;
  CErrorText error = EvaluateArgument(*this, m_pStart, L"Start", context, start, false);
  if (error.IsNotEmpty()) return error;
  if (m_pEnd) {
    error = EvaluateArgument(*this, m_pEnd, L"End", context, end, false);
    if (error.IsNotEmpty()) return error;
  }
  error = EvaluateArgument(*this, m_pFrom, L"From", context, from, false);
  // An empty text has no position to clamp to; returning here means n is at least 1 below.
  if (error.IsNotEmpty() || from.empty()) return error;
  // Positions are 32-bit: a text longer than that is cut within its first 2^31-1 characters.
  const int32_t n = from.size() > size_t(INT32_MAX) ? INT32_MAX : int32_t(from.size());
  const int32_t s = NormalizeIndex(n, TextToInt(start), true);
  const int32_t e = NormalizeIndex(n, TextToInt(end), false);
  // For abcdef with start 2 and end 4, 3 characters from offset 1 give bcd. When s is past e the
  // output stays empty.
  if (s <= e) output.assign(from, size_t(s - 1), size_t(e - s + 1));
  return error;
}

}  // namespace NQuorvel
