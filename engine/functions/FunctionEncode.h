// encode: the text or the sub-parameters of "what" in the format that "for" names.
#pragma once

#include "engine/Function.h"

namespace NQuorvel {

struct CFormat;

class CFunctionEncode : public CFunction {
public:
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  // The format that "for" names; null with error set when its evaluation failed, null alone
  // for an unknown keyword (which is left in keyword).
  const CFormat* FindFormat(CProcessingContext& context, std::wstring& keyword, CErrorText& error);

  CParsePart* m_pWhat = nullptr;
  CParsePart* m_pFor = nullptr;
  const CFormat* m_pQuotedFormat = nullptr;  // of a quoted "for", once looked up
  bool m_QuotedFormatFound = false;
};

}  // namespace NQuorvel
