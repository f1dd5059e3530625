#include "engine/Function.h"

namespace NQuorvel {

CErrorText CFunction::Execute(CProcessingContext&, std::wstring& output) {
  output.clear();
  return CErrorText();
}

int CFunction::SetArgument(const std::wstring&, const CParsePartHandle&) { return kArgUnknown; }

int CFunction::AssignArgument(CParsePart*& slot, const CParsePartHandle& part) {
  if (slot) return kArgGivenTwice;
  slot = part.Get();
  return kArgAccepted;
}

}  // namespace NQuorvel
