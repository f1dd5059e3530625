// encode: the text or the sub-parameters of "what" in the format that "for" names.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionEncode : public CFunction {
public:
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pFor = nullptr;
};

}  // namespace NQuorvel
