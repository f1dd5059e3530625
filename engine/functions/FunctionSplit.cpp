/*
 * Cuts a text at a separator and stores the pieces as the new sub-parameters of a parameter, which
 * is created if missing. Execute evaluates the arguments, splits into pieces of its own, and only
 * then touches the tree.
 */
#include "engine/functions/FunctionSplit.h"

#include <deque>

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/functions/FunctionParamLookup.h"
#include "engine/functions/ParamTarget.h"
#include "engine/ProcessingContext.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

int CFunctionSplit::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  if (lcName == L"what") return AssignArgument(m_pWhat, part);
  if (lcName == L"on") return AssignArgument(m_pOn, part);
  if (lcName == L"casesensitive") return AssignArgument(m_pCaseSensitive, part);
  return kArgUnknown;
}

CErrorText CFunctionSplit::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring what, on;
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pWhat, L"What", context, what, false);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pOn, L"On", context, on, false);
  if (error.IsNotEmpty()) return error;
  // The pieces are copies, so "what" may come from the very sub-parameters that are cleared below.
  std::deque<std::wstring> pieces =
      m_pCaseSensitive ? SplitText(what, on) : SplitTextNoCase(what, on);
  what.clear();
  // The tree changes only now, after every argument was evaluated.
  CParam* target = FindOrCreateParam(context, param.path);
  // error is empty here, so a target that cannot be created ends the call without a message.
  if (!target) return error;
  target->ClearChildren();
  // With what "a,b,c" and on ",", three sub-parameters are added in the order a, b, c; each piece
  // is dropped once stored.
  while (!pieces.empty()) {
    target->AddChild()->SetValue(pieces.front());
    pieces.pop_front();
  }
  return error;
}

}  // namespace NQuorvel
