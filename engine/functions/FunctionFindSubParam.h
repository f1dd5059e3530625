// findsubparam param:QUALIFIER value:TEXT [indextype:number|name] [recurse] [casesensitive]:
// outputs the key path, relative to the parameter, of the first sub-parameter whose value
// matches; the empty text when none does.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

class CParam;

class CFunctionFindSubParam : public CFunction {
public:
  virtual ~CFunctionFindSubParam() {}
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  // Direct sub-parameters first, then (with recurse) each sub-parameter's subtree in
  // position order; an explicit stack keeps deep trees off the machine stack.
  bool Search(const CParam& param, const std::wstring& value, bool byPosition,
              std::wstring& found) const;
  // The place of the first direct sub-parameter whose value matches, or -1.
  int32_t FindDirectMatch(const CParam& param, const std::wstring& value) const;

  CParsePart* m_pParam = nullptr;
  CParsePart* m_pValue = nullptr;
  CParsePart* m_pIndexType = nullptr;
  CParsePart* m_pRecurse = nullptr;  // flags: only their presence counts
  CParsePart* m_pCaseSensitive = nullptr;
};

}  // namespace NQuorvel
