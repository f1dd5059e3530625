// unset param:QUALIFIER: deletes a parameter with its subtree; a missing one is no error.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionUnset : public CFunction {
public:
  virtual ~CFunctionUnset() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
};

}  // namespace NQuorvel
