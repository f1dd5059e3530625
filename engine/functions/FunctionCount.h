// count what:TEXT in:TEXT [casesensitive]: outputs how often what occurs in in, without
// overlaps; an empty what occurs 0 times.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionCount : public CFunction {
public:
  virtual ~CFunctionCount() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pIn = nullptr;
  CParsePart* m_pCaseSensitive = nullptr;  // a flag: only its presence counts
};

}  // namespace NQuorvel
