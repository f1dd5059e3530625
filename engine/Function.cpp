/*
 * Supplies the defaults for function objects: Execute outputs nothing, ExecuteAppend goes through
 * Execute, and SetArgument refuses every name.
 */
#include "engine/Function.h"

namespace NQuorvel {

CErrorText CFunction::Execute(CProcessingContext&, std::wstring& output) {
  output.clear();
  return CErrorText();
}

CErrorText CFunction::ExecuteAppend(CProcessingContext& context, std::wstring& output) {
  std::wstring result;
  CErrorText error = Execute(context, result);
  if (error.IsNotEmpty()) return error;
  // An empty output takes the result by swap, which saves a copy; after an error output is
  // unchanged.
  if (output.empty()) output.swap(result);
  else output += result;
  return error;
}

int CFunction::SetArgument(const std::wstring&, const CParsePartHandle&) { return kArgUnknown; }

int CFunction::AssignArgument(CParsePart*& slot, const CParsePartHandle& part) {
  if (slot) return kArgGivenTwice;
  slot = part.Get();
  return kArgAccepted;
}

}  // namespace NQuorvel
