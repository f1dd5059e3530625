/*
 * Evaluates the optional encoding argument to an encoding type, adding an error for a name that
 * ParseEncodingName rejects.
 */
#include "engine/functions/FunctionExternalFile.h"

#include "engine/Evaluator.h"
#include "engine/TextFile.h"
#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

CErrorText CFunctionExternalFile::EvaluateFileEncoding(CProcessingContext& context, uint32_t& type,
                                                       bool& given) const {
  // Defaults come first, so a call without the argument succeeds with kEncodingAscii and given
  // false.
  type = kEncodingAscii;
  given = false;
  CErrorText error;
  if (!m_pFileEncoding) return error;
  std::wstring keyword;
  error = EvaluateArgument(*this, m_pFileEncoding, L"FileEncoding", context, keyword, false);
  if (error.IsNotEmpty()) return error;
  if (!ParseEncodingName(keyword, type, given))
    AddUnknownOptionError(error, keyword, *m_pFileEncoding);
  return error;
}

}  // namespace NQuorvel
