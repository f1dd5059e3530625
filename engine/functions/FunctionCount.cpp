/*
 * Counts the places where one evaluated text occurs in another and writes the number in decimal.
 * Both texts are evaluated before any searching, and an error in either leaves the output empty.
 */
#include "engine/functions/FunctionCount.h"

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

int CFunctionCount::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"what") return AssignArgument(m_pWhat, part);
  if (lcName == L"in") return AssignArgument(m_pIn, part);
  if (lcName == L"casesensitive") return AssignArgument(m_pCaseSensitive, part);
  return kArgUnknown;
}

CErrorText CFunctionCount::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring what, in;
  CErrorText error = EvaluateArgument(*this, m_pWhat, L"What", context, what, false);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pIn, L"In", context, in, false);
  if (error.IsNotEmpty()) return error;
  // Both texts must be folded alike; with only one folded, "A" would not be found in "A".
  if (!m_pCaseSensitive) {
    what = ToLowerCopy(what);
    in = ToLowerCopy(in);
  }
  // An empty what would be found at every place without moving on: it counts nothing.
  unsigned long long count = 0;
  if (!what.empty()) {
    // The search resumes behind each match: "aa" in "aaaa" is found at 0 and 2, the search from 4
    // finds nothing, and the count is 2.
    for (size_t pos = in.find(what); pos != std::wstring::npos;
         pos = in.find(what, pos + what.size()))
      ++count;
  }
  output = std::to_wstring(count);
  return error;
}

}  // namespace NQuorvel
