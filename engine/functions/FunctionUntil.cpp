/*
 * Connects the function interface to the argument and loop handling inherited from the compare
 * class.
 */
#include "engine/functions/FunctionUntil.h"

namespace NQuorvel {

int CFunctionUntil::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  return SetLoopArgument(lcName, part);
}

CErrorText CFunctionUntil::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  return ExecuteAppend(context, output);
}

// Unlike Execute, this does not clear output first, so text already collected can be passed in.
CErrorText CFunctionUntil::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  return RunLoop(context, output, false);
}

}  // namespace NQuorvel
