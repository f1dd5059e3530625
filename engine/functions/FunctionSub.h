// sub start:NUMBER [end:NUMBER] from:TEXT: outputs the characters start to end of from, both
// included (1-based; 0 is the first for start and the last for end; negatives count from
// the end; both clamped to the text).
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSub : public CFunction {
public:
  virtual ~CFunctionSub() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pStart = nullptr;
  CParsePart* m_pEnd = nullptr;
  CParsePart* m_pFrom = nullptr;
};

}  // namespace NQuorvel
