// setsubparams param:QUALIFIER [to:VALUE...]: replaces a parameter's sub-parameters by one
// per value, in the order written; without values they are only removed.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSetSubParams : public CFunction {
public:
  virtual ~CFunctionSetSubParams() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CArgumentList m_To;
};

}  // namespace NQuorvel
