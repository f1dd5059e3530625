/*
 * Finds the first sub-parameter with a given value and outputs its key path relative to the
 * parameter searched. Execute evaluates the qualifier, the value and the index type in that order,
 * and looks the parameter up only when all three succeeded. Search then does the work, calling
 * FindDirectMatch for one level at a time, and the two flags are read there by presence alone. A
 * missing parameter is an error, while a value that is not found gives empty text and no error.
 */
#include "engine/functions/FunctionFindSubParam.h"

#include <vector>

#include "engine/Evaluator.h"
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
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  std::wstring value;
  error = EvaluateArgument(*this, m_pValue, L"Value", context, value, false);
  if (error.IsNotEmpty()) return error;
  // Without "indextype" the path is built from positions. The keyword is compared without regard
  // to case, and any word other than "name" or "number" is an error reported at that argument.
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
  const CParam* param = LookUpParam(context, path);
  if (!param) {
    AddParamNotSetError(error, qualifier, *m_pParam);
    return error;
  }
  // The result is not needed here: Search clears the output first, so a miss leaves it empty.
  Search(*param, value, byPosition, output);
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

// With children x and z of param, and p below x, the values are compared in the order x, z, p,
// then those below p, then those below z. A whole level is compared before the search goes deeper.
bool CFunctionFindSubParam::Search(const CParam& param, const std::wstring& value, bool byPosition,
                                   std::wstring& found) const {
  found.clear();
  int32_t hit = FindDirectMatch(param, value);
  if (hit >= 0) {
    found = KeyText(param.GetChildAt(hit)->GetKey(), byPosition);
    return true;
  }
  if (!m_pRecurse) return false;
  // Each frame is a parameter whose direct sub-parameters were compared without a match,
  // and the place of its next sub-parameter to search below.
  struct Frame {
    const CParam* param;
    int32_t next;
  };
  std::vector<Frame> stack(1, Frame{&param, 0});
  while (!stack.empty()) {
    // This reference is good only until the push_back at the end of the pass, which may move the
    // frames. The place is therefore advanced before the push.
    Frame& top = stack.back();
    if (top.next >= top.param->GetChildCount()) {
      stack.pop_back();
      continue;
    }
    const CParam* child = top.param->GetChildAt(top.next++);
    hit = FindDirectMatch(*child, value);
    if (hit >= 0) {
      // Starts at 1 because frame 0 is param itself and the path is relative to it. For a match p
      // directly below x the stack holds one frame, so the loop adds nothing and the path is x, a
      // dot, p.
      for (size_t i = 1; i < stack.size(); ++i) {
        found += KeyText(stack[i].param->GetKey(), byPosition);
        found += L'.';
      }
      found += KeyText(child->GetKey(), byPosition);
      found += L'.';
      found += KeyText(child->GetChildAt(hit)->GetKey(), byPosition);
      return true;
    }
    stack.push_back(Frame{child, 0});
  }
  return false;
}

}  // namespace NQuorvel
