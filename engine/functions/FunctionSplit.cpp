/*
 * Cuts a text into pieces and stores them as the values of new children of one parameter. The
 * path, the text and the separator are evaluated in that order, and the cutting is done before the
 * target is found or created, so an argument error returns before the old children are cleared.
 */
#include "engine/functions/FunctionSplit.h"

#include <deque>

#include "engine/Evaluator.h"
#include "engine/Params.h"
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
  std::wstring qualifier, what, on;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pWhat, L"What", context, what, false);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pOn, L"On", context, on, false);
  if (error.IsNotEmpty()) return error;
  std::deque<std::wstring> pieces =
      m_pCaseSensitive ? SplitText(what, on) : SplitTextNoCase(what, on);
  what.clear();
  // The tree changes only now, after every argument was evaluated.
  CParam* target = nullptr;
  if (!context.GetParams().Find(path, target, true)) return error;
  // Clearing first makes the pieces replace the old children instead of following them: a,b,c
  // split on a comma leaves three.
  target->ClearChildren();
  while (!pieces.empty()) {
    target->AddChild()->SetValue(pieces.front());
    // Taking pieces from the front keeps their order, and a deque drops each one without shifting
    // the rest.
    pieces.pop_front();
  }
  return error;
}

}  // namespace NQuorvel
