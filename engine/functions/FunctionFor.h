// for: a counter from "from" to "to" (both inclusive) in steps of "step" (default 1); the
// bounds and the step are read once, before the first pass.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionFor : public CFunction {
public:
  CFunctionFor() {}
  virtual ~CFunctionFor() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pValue = nullptr;
  CParsePart* m_pLoopNumber = nullptr;
  CParsePart* m_pFrom = nullptr;
  CParsePart* m_pTo = nullptr;
  CParsePart* m_pStep = nullptr;
  CParsePart* m_pDo = nullptr;
};

}  // namespace NQuorvel
