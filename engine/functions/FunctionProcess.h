// process: a template file or a template text processed in the caller's scope; the result
// is the output.
#pragma once

#include "engine/functions/FunctionExternalFile.h"

namespace NQuorvel {

class CFunctionProcess : public CFunctionExternalFile {
public:
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pFile = nullptr;
  CParsePart* m_pContent = nullptr;
  CParsePart* m_pSkipIfMissing = nullptr;  // a flag; used with "file" only
};

}  // namespace NQuorvel
