// use param:QUALIFIER [skipifmissing]: outputs a parameter's value; a missing parameter is
// an error unless skipifmissing is given.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionUse : public CFunction {
public:
  virtual ~CFunctionUse() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  // The value appended from where it is, without a text of its own.
  CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CParsePart* m_pSkipIfMissing = nullptr;  // a flag: only its presence counts
};

}  // namespace NQuorvel
