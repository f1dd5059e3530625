// changecase what:TEXT to:lower|upper: outputs the text with the letters A-Z (and only
// those) in the asked case.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionChangeCase : public CFunction {
public:
  virtual ~CFunctionChangeCase() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pTo = nullptr;
};

}  // namespace NQuorvel
