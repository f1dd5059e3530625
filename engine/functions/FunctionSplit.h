// split param:QUALIFIER what:TEXT on:TEXT [casesensitive]: replaces a parameter's
// sub-parameters by the pieces of what between the separators on (an empty on gives one
// piece); the value of the parameter stays.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSplit : public CFunction {
public:
  virtual ~CFunctionSplit() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pOn = nullptr;
  CParsePart* m_pCaseSensitive = nullptr;  // a flag: only its presence counts
};

}  // namespace NQuorvel
