// _writeparamtree param:QUALIFIER: outputs a parameter and its subtree, one line each
// (position, name and escaped value), or "QUALIFIER not set" when it is missing.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionWriteParamTree : public CFunction {
public:
  virtual ~CFunctionWriteParamTree() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
};

}  // namespace NQuorvel
