// unsetsubparams param:QUALIFIER: deletes a parameter's sub-parameters, keeping its value;
// a missing parameter is no error.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionUnsetSubParams : public CFunction {
public:
  virtual ~CFunctionUnsetSubParams() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
};

}  // namespace NQuorvel
