// nooutput: evaluates "content" for its effects only; the output is empty.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionNoOutput : public CFunction {
public:
  CFunctionNoOutput() {}
  virtual ~CFunctionNoOutput() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pContent = nullptr;
};

}  // namespace NQuorvel
