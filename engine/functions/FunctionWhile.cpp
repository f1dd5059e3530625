/*
 * Hands the arguments to SetLoopArgument and both ways of running to RunLoop, which are inherited;
 * Execute differs from ExecuteAppend by clearing the output first.
 */
#include "engine/functions/FunctionWhile.h"

namespace NQuorvel {

int CFunctionWhile::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  return SetLoopArgument(lcName, part);
}

CErrorText CFunctionWhile::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  return ExecuteAppend(context, output);
}

CErrorText CFunctionWhile::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  return RunLoop(context, output, true);
}

}  // namespace NQuorvel
