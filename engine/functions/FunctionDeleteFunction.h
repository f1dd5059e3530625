// deletefunction: removes the newest definition of a user function, uncovering the one
// before it; a name without definitions is no error.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionDeleteFunction : public CFunction {
public:
  CFunctionDeleteFunction() {}
  virtual ~CFunctionDeleteFunction() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pName = nullptr;
};

}  // namespace NQuorvel
