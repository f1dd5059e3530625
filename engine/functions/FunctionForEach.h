// foreach: one pass per sub-parameter of "in", in the order of "orderby". The passes run
// over a copy taken before the first one, so the body may change or delete "in" freely.
#pragma once

#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

class CFunctionForEach : public CFunctionSortOrder {
public:
  CFunctionForEach() {}
  virtual ~CFunctionForEach() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pValue = nullptr;
  CParsePart* m_pIndexName = nullptr;
  CParsePart* m_pIndexNumber = nullptr;
  CParsePart* m_pLoopNumber = nullptr;
  CParsePart* m_pIn = nullptr;
  CParsePart* m_pDo = nullptr;
};

}  // namespace NQuorvel
