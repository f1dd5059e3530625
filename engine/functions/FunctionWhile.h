// while: tests the condition before each pass and runs "do" while it holds.
// "loopnumber" receives the pass number before each pass's first step.
#pragma once

#include "engine/functions/FunctionCompare.h"

namespace NQuorvel {

class CFunctionWhile : public CFunctionCompare {
public:
  CFunctionWhile() {}
  virtual ~CFunctionWhile() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;
};

}  // namespace NQuorvel
