// error: fails with the evaluated "text" as an error line of its own ("- " and the text).
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionError : public CFunction {
public:
  CFunctionError() {}
  virtual ~CFunctionError() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pText = nullptr;
};

}  // namespace NQuorvel
