#include "engine/functions/FunctionFindSubParam.h"

#include "engine/Evaluator.h"
#include "engine/ParamWalk.h"
#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "engine/functions/FunctionParamLookup.h"
#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

int CFunctionFindSubParam::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"value") return AssignArgument(m_pValue, part);
  if (lcName == L"indextype") return AssignArgument(m_pIndexType, part);
  if (lcName == L"recurse") return AssignArgument(m_pRecurse, part);
  if (lcName == L"casesensitive") return AssignArgument(m_pCaseSensitive, part);
  return kArgUnknown;
}

CErrorText CFunctionFindSubParam::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  std::wstring value;
  error = EvaluateArgument(*this, m_pValue, L"Value", context, value, false);
  if (error.IsNotEmpty()) return error;
  bool byPosition = true;
  if (m_pIndexType) {
    std::wstring indexType;
    error = EvaluateArgument(*this, m_pIndexType, L"IndexType", context, indexType, false);
    if (error.IsNotEmpty()) return error;
    if (EqualsNoCase(indexType, L"name")) {
      byPosition = false;
    } else if (!EqualsNoCase(indexType, L"number")) {
      AddUnknownOptionError(error, indexType, *m_pIndexType);
      return error;
    }
  }
  CParam* found = nullptr;
  error = FindParamOrFail(context, param, *m_pParam, found);
  if (found) Search(*found, value, byPosition, output);
  return error;
}

int32_t CFunctionFindSubParam::FindDirectMatch(const CParam& param,
                                               const std::wstring& value) const {
  const int32_t count = param.GetChildCount();
  for (int32_t i = 0; i < count; ++i) {
    const std::wstring& candidate = param.GetChildAt(i)->GetValue();
    if (m_pCaseSensitive ? candidate == value : EqualsNoCase(candidate, value)) return i;
  }
  return -1;
}

bool CFunctionFindSubParam::Search(const CParam& param, const std::wstring& value, bool byPosition,
                                   std::wstring& found) const {
  found.clear();
  int32_t hit = FindDirectMatch(param, value);
  if (hit >= 0) {
    found = KeyText(param.GetChildAt(hit)->GetKey(), byPosition);
    return true;
  }
  if (!m_pRecurse) return false;
  // Depth first: the path is the keys of the parameters on the way to the one whose direct
  // sub-parameter matched, then that sub-parameter's.
  CParamWalk walk(param);
  while (const CParam* below = walk.Next()) {
    hit = FindDirectMatch(*below, value);
    if (hit < 0) continue;
    for (size_t level = 1; level <= walk.Level(); ++level) {
      found += KeyText(walk.Ancestor(level).GetKey(), byPosition);
      found += L'.';
    }
    found += KeyText(below->GetChildAt(hit)->GetKey(), byPosition);
    return true;
  }
  return false;
}

}  // namespace NQuorvel
