// search in:TEXT for:TEXT [start:NUMBER] [reverse] [casesensitive]: outputs the 1-based
// position of the first (reverse: last) occurrence from the start place, or "0".
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSearch : public CFunction {
public:
  virtual ~CFunctionSearch() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pIn = nullptr;
  CParsePart* m_pFor = nullptr;
  CParsePart* m_pStart = nullptr;
  CParsePart* m_pReverse = nullptr;  // flags: only their presence counts
  CParsePart* m_pCaseSensitive = nullptr;
};

}  // namespace NQuorvel
