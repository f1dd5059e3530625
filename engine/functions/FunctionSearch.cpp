#include "engine/functions/FunctionSearch.h"

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

int CFunctionSearch::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"in") return AssignArgument(m_pIn, part);
  if (lcName == L"for") return AssignArgument(m_pFor, part);
  if (lcName == L"start") return AssignArgument(m_pStart, part);
  if (lcName == L"reverse") return AssignArgument(m_pReverse, part);
  if (lcName == L"casesensitive") return AssignArgument(m_pCaseSensitive, part);
  return kArgUnknown;
}

CErrorText CFunctionSearch::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring in, what, startText;
  CErrorText error = EvaluateArgument(*this, m_pIn, L"In", context, in, false);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pFor, L"For", context, what, false);
  if (error.IsNotEmpty()) return error;
  if (m_pStart) {
    error = EvaluateArgument(*this, m_pStart, L"Start", context, startText, false);
    if (error.IsNotEmpty()) return error;
  }
  const bool reverse = m_pReverse != nullptr;
  // The 0-based start place; npos stands for "from the end" (a reverse search) and, in a
  // forward search, for a place past every occurrence.
  //  no start: the first character forward, the end of the text in reverse;
  //  n >= 1: the n-th character; 0: the second character;
  //  n < 0: counted from the end, -1 being the last; a place before the text finds nothing
  //  forward and searches the whole text in reverse.
  size_t place = 0;
  if (!m_pStart) {
    place = reverse ? std::wstring::npos : 0;
  } else {
    const int64_t n = TextToInt(startText);
    if (n >= 1) {
      place = size_t(n - 1);
    } else if (n == 0) {
      place = 1;
    } else {
      const int64_t fromEnd = int64_t(in.size()) + n;
      place = fromEnd >= 0 ? size_t(fromEnd) : std::wstring::npos;
    }
  }
  if (!m_pCaseSensitive) {
    in = ToLowerCopy(in);
    what = ToLowerCopy(what);
  }
  // find gives nothing from a place past the end (an empty for is found at one past the
  // end at most); rfind searches from the end for any place at or past it.
  const size_t found = reverse ? in.rfind(what, place) : in.find(what, place);
  output = found == std::wstring::npos ? std::wstring(L"0") : std::to_wstring(uint64_t(found) + 1);
  return error;
}

}  // namespace NQuorvel
