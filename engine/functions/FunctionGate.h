// gate: runs "content" as in a scope. Snapshots of the parameter tree and of the user
// functions are taken first; after a successful content only the listed parameters and
// functions keep their present state, everything else goes back to its snapshot. After a
// failure nothing is put back.
#pragma once

#include <vector>

#include "engine/Function.h"
#include "engine/ParamPath.h"
#include "engine/UserFunctions.h"

namespace NQuorvel {

class CFunctionGate : public CFunction {
public:
  CFunctionGate() {}
  virtual ~CFunctionGate() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

  // The "param" arguments as qualifiers, in written order; stops at the first error.
  CErrorText CollectParamPaths(const CArgumentList& params, CProcessingContext& context,
                               std::vector<CParamPath>& paths) const;
  // The "function" arguments as checked function names, in written order.
  CErrorText CollectFunctionNames(const CArgumentList& functions, CProcessingContext& context,
                                  std::vector<FunctionName>& names) const;

private:
  CArgumentList m_Params;
  CParsePart* m_pAllParams = nullptr;  // a flag: only its presence counts
  CArgumentList m_Functions;
  CParsePart* m_pAllFunctions = nullptr;  // likewise
  CParsePart* m_pContent = nullptr;
};

}  // namespace NQuorvel
