// join param:QUALIFIER with:TEXT [orderby:KEYWORD]: outputs the values of a parameter's
// direct sub-parameters (position order by default), a separator before each value that
// follows a non-empty text.
#pragma once

#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

class CFunctionJoin : public CFunctionSortOrder {
public:
  virtual ~CFunctionJoin() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pParam = nullptr;
  CParsePart* m_pWith = nullptr;
};

}  // namespace NQuorvel
