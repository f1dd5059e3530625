// until: runs "do", then tests the condition, and stops once it holds; at least one pass.
// "loopnumber" receives the pass number before each pass's first step.
#pragma once

#include "engine/functions/FunctionCompare.h"

namespace NQuorvel {

class CFunctionUntil : public CFunctionCompare {
public:
  CFunctionUntil() {}
  virtual ~CFunctionUntil() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;
};

}  // namespace NQuorvel
