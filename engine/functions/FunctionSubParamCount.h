// subparamcount param:QUALIFIER: outputs the number of a parameter's direct sub-parameters.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSubParamCount : public CFunction {
public:
  virtual ~CFunctionSubParamCount() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
};

}  // namespace NQuorvel
