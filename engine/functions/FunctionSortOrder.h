// The "orderby" argument shared by sortsubparams, join and foreach: one of six keywords
// naming a sort order of the parameter tree and its direction.
#pragma once

#include "engine/Function.h"
#include "engine/Params.h"

namespace NQuorvel {

class CFunctionSortOrder : public CFunction {
public:
  // Takes "orderby"; kArgUnknown for any other name, so the caller tries its own.
  int SetOrderArgument(const std::wstring& lcName, const CParsePartHandle& part) {
    return lcName == L"orderby" ? AssignArgument(m_pOrderBy, part) : kArgUnknown;
  }
  // Without "orderby" the outs keep the caller's default; an unknown keyword gives 40124.
  CErrorText GetSortOrder(CProcessingContext& context, ESortOrder& order, bool& descending) const;

protected:
  CParsePart* m_pOrderBy = nullptr;
};

// Appends message 40124 "Unknown option "[OPT]" for "[ARG]" found" at the argument.
void AddUnknownOptionError(CErrorText& error, const std::wstring& option,
                           const CParsePart& argument);

}  // namespace NQuorvel
