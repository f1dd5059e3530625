#include "engine/functions/FunctionForEach.h"

#include <cstdint>
#include <new>
#include <vector>

#include "engine/Evaluator.h"
#include "engine/ParamSnapshot.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/functions/ParamTarget.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

// After this many passes of a long loop, the output is given room for the passes to come at
// the rate of those so far: one block instead of a doubling per pass count, each doubling a
// copy of the whole and fresh pages.
const size_t kPassesBeforeReserve = 16;

// Only a hint: a failed reservation leaves the output as it is and it grows as it would.
void ReserveForPasses(std::wstring& output, size_t start, size_t done, size_t count) {
  const size_t grown = output.size() - start;
  if (count <= done * 2 || grown == 0) return;
  const double wanted = double(start) + double(grown) / double(done) * double(count) * 1.0625;
  if (wanted <= double(output.capacity()) || wanted >= double(output.max_size()) / 2) return;
  try {
    output.reserve(size_t(wanted));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

int CFunctionForEach::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  int answer = SetOrderArgument(lcName, part);
  if (answer != kArgUnknown) return answer;
  if (lcName == L"value") return AssignArgument(m_pValue, part);
  if (lcName == L"indexname") return AssignArgument(m_pIndexName, part);
  if (lcName == L"indexnumber") return AssignArgument(m_pIndexNumber, part);
  if (lcName == L"loopnumber") return AssignArgument(m_pLoopNumber, part);
  if (lcName == L"in") return AssignArgument(m_pIn, part);
  if (lcName == L"do") return AssignArgument(m_pDo, part);
  return kArgUnknown;
}

CErrorText CFunctionForEach::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  return ExecuteAppend(context, output);
}

CErrorText CFunctionForEach::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  std::wstring text;
  CParamPath valuePath, indexNamePath, indexNumberPath, loopNumberPath;
  CPathArgument in;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pValue, L"Value", false, text, valuePath);
  if (!error.IsNotEmpty())
    error = EvaluateParamPathArgument(*this, context, m_pIndexName, L"IndexName", false, text,
                                      indexNamePath);
  if (!error.IsNotEmpty())
    error = EvaluateParamPathArgument(*this, context, m_pIndexNumber, L"IndexNumber", false, text,
                                      indexNumberPath);
  if (!error.IsNotEmpty())
    error = EvaluateParamPathArgument(*this, context, m_pLoopNumber, L"LoopNr", false, text,
                                      loopNumberPath);
  if (!error.IsNotEmpty()) error = EvaluatePathArgument(*this, context, m_pIn, L"In", in);
  ESortOrder order = SortOrderNumber;
  bool descending = false;
  if (!error.IsNotEmpty()) error = GetSortOrder(context, order, descending);
  if (error.IsNotEmpty()) return error;
  // Looked up after "orderby", which may have edited the tree.
  CParam* found = FindPathArgumentParam(*this, context, m_pIn, in);
  if (!found) {
    CText message(40116, L"");
    message.ReplaceMany({{L"[PARAM]", in.text}, {L"[ARG]", m_pIn->name}});
    FormatError(error, message.GetString(), m_pIn->position);
    return error;
  }
  // The children as they are now: what the body changes there (even deleting "in") does not
  // reach the passes. The snapshot copies them only if the body is about to change them, so
  // a child is taken from it afresh after every step that may edit parameters.
  const CParamSnapshot visited(*found, order, descending);
  found = nullptr;

  CLoopTarget value(valuePath), indexName(indexNamePath), indexNumber(indexNumberPath),
      loopNumber(loopNumberPath);
  const size_t start = output.size();
  int64_t pass = 1;
  for (size_t place = 0; place < visited.Count(); ++place) {
    visited.Prefetch(place);
    if (m_pValue) {
      if (CParam* param = value.Get(context)) param->CopyFrom(visited.Child(place));
    }
    if (m_pIndexName) {
      const std::wstring name = visited.Child(place).GetName();
      if (CParam* param = indexName.Get(context)) param->SetValue(name);
    }
    if (m_pIndexNumber)
      indexNumber.SetNumber(context, int64_t(visited.Child(place).GetIndex()) + 1);
    if (m_pLoopNumber) loopNumber.SetNumber(context, pass);
    error = AppendArgumentText(*this, m_pDo, L"Do", context, output);
    if (error.IsNotEmpty()) return error;
    if (place + 1 == kPassesBeforeReserve)
      ReserveForPasses(output, start, place + 1, visited.Count());
    ++pass;
  }
  return error;
}

}  // namespace NQuorvel
