// decode: the text "what" read in the format that "from" names, into the output or into
// the parameter that "to" names (a tree format needs "to").
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionDecode : public CFunction {
public:
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pFrom = nullptr;
  CParsePart* m_pTo = nullptr;
};

}  // namespace NQuorvel
