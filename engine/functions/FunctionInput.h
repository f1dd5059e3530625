// input: the text of a file, unchanged (script delimiters in it are not evaluated).
#pragma once

#include "engine/functions/FunctionExternalFile.h"

namespace NQuorvel {

class CFunctionInput : public CFunctionExternalFile {
public:
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pFile = nullptr;
  CParsePart* m_pSkipIfMissing = nullptr;  // a flag
};

}  // namespace NQuorvel
