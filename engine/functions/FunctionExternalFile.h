// The base of the file functions input, output and process: their shared "fileencoding"
// argument. Never created by itself.
#pragma once

#include <cstdint>

#include "engine/Function.h"

namespace NQuorvel {

class CFunctionExternalFile : public CFunction {
public:
  // Absent, or the keyword "auto": type 0 and given false. One of the encoding keywords:
  // its type and given true. Any other word: 40124 at the argument.
  CErrorText EvaluateFileEncoding(CProcessingContext& context, uint32_t& type, bool& given) const;

protected:
  CParsePart* m_pFileEncoding = nullptr;
};

}  // namespace NQuorvel
