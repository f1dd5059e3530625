// set param:QUALIFIER [to:VALUE]: gives a parameter (found or created) the value and
// subtree of "to", or makes it empty.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSet : public CFunction {
public:
  virtual ~CFunctionSet() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CParsePart* m_pTo = nullptr;
};

}  // namespace NQuorvel
