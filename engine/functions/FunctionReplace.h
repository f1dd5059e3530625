// replace what:TEXT [by:TEXT] in:TEXT [casesensitive]: outputs in with every occurrence of
// what replaced by by (removed without by); an empty what leaves the text unchanged.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionReplace : public CFunction {
public:
  virtual ~CFunctionReplace() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pBy = nullptr;
  CParsePart* m_pIn = nullptr;
  CParsePart* m_pCaseSensitive = nullptr;  // a flag: only its presence counts
};

}  // namespace NQuorvel
