// sortsubparams param:QUALIFIER [orderby:KEYWORD] [recurse]: reorders a parameter's
// sub-parameters (value ascending by default), with recurse those of its whole subtree.
#pragma once

#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

class CFunctionSortSubParams : public CFunctionSortOrder {
public:
  virtual ~CFunctionSortSubParams() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CParsePart* m_pRecurse = nullptr;  // a flag: only its presence counts
};

}  // namespace NQuorvel
