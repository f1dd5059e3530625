#include "engine/functions/FunctionFor.h"

#include <cstdint>

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"
#include "engine/functions/ParamTarget.h"
#include "foundation/Text.h"

namespace NQuorvel {

int CFunctionFor::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"value") return AssignArgument(m_pValue, part);
  if (lcName == L"loopnumber") return AssignArgument(m_pLoopNumber, part);
  if (lcName == L"from") return AssignArgument(m_pFrom, part);
  if (lcName == L"to") return AssignArgument(m_pTo, part);
  if (lcName == L"step") return AssignArgument(m_pStep, part);
  if (lcName == L"do") return AssignArgument(m_pDo, part);
  return kArgUnknown;
}

CErrorText CFunctionFor::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  return ExecuteAppend(context, output);
}

CErrorText CFunctionFor::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  std::wstring text;
  CParamPath valuePath, loopNumberPath;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pValue, L"Value", false, text, valuePath);
  if (error.IsNotEmpty()) return error;
  error = EvaluateParamPathArgument(*this, context, m_pLoopNumber, L"LoopNr", false, text,
                                    loopNumberPath);
  if (error.IsNotEmpty()) return error;
  error = EvaluateArgument(*this, m_pFrom, L"From", context, text, false);
  if (error.IsNotEmpty()) return error;
  const int32_t from = TextToInt(text);
  error = EvaluateArgument(*this, m_pTo, L"To", context, text, false);
  if (error.IsNotEmpty()) return error;
  const int32_t to = TextToInt(text);
  int32_t step = 1;
  if (m_pStep) {
    error = EvaluateArgument(*this, m_pStep, L"Step", context, text, false);
    if (error.IsNotEmpty()) return error;
    step = TextToInt(text);
    if (step == 0) {
      CText message(40121, L"");
      message.ReplaceMany({{L"[STEP]", m_pStep->name}, {L"[FUNC]", GetCall()->name}});
      FormatError(error, message.GetString(), m_pStep->position);
      return error;
    }
  }
  // The counter is 64 bits wide: a 32-bit counter plus a 32-bit step never overflows it, so
  // a bound at the edge of the 32-bit range ends the loop after its pass instead of wrapping.
  // While the test passes the counter lies between from and to, a 32-bit value.
  int64_t pass = 1;
  CLoopTarget value(valuePath), loopNumber(loopNumberPath);
  for (int64_t counter = from; step > 0 ? counter <= to : counter >= to; counter += step, ++pass) {
    if (m_pValue) value.SetNumber(context, counter);
    if (m_pLoopNumber) loopNumber.SetNumber(context, pass);
    error = AppendArgumentText(*this, m_pDo, L"Do", context, output);
    if (error.IsNotEmpty()) return error;
  }
  return error;
}

}  // namespace NQuorvel
