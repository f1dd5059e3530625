// addsubparams param:QUALIFIER value:VALUE...: appends one sub-parameter with a generated
// name per value, in the order written.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionAddSubParams : public CFunction {
public:
  virtual ~CFunctionAddSubParams() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CArgumentList m_Values;
};

}  // namespace NQuorvel
