// if: the output of "then" when the condition holds, else that of "else" (or nothing).
#pragma once

#include "engine/functions/FunctionCompare.h"

namespace NQuorvel {

class CFunctionIf : public CFunctionCompare {
public:
  CFunctionIf() {}
  virtual ~CFunctionIf() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pThen = nullptr;
  CParsePart* m_pElse = nullptr;
};

}  // namespace NQuorvel
