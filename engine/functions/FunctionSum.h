// sum value:NUMBER...: outputs the sum of the leading whole numbers of the values (a text
// that is no number counts 0), as a signed 32-bit number that wraps around; "0" without
// values.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionSum : public CFunction {
public:
  virtual ~CFunctionSum() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CArgumentList m_Values;
};

}  // namespace NQuorvel
