/*
 * Copies a file's text into the output through a content source and a string destination. The path
 * and the encoding are evaluated first, so an error in either returns before the source is built.
 */
#include "engine/functions/FunctionInput.h"

#include "engine/Content.h"
#include "engine/Evaluator.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionInput::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"file") return AssignArgument(m_pFile, part);
  if (lcName == L"skipifmissing") return AssignArgument(m_pSkipIfMissing, part);
  if (lcName == L"fileencoding") return AssignArgument(m_pFileEncoding, part);
  return kArgUnknown;
}

CErrorText CFunctionInput::Execute(CProcessingContext& context, std::wstring& output) {
  std::wstring path;
  CErrorText error = EvaluateArgument(*this, m_pFile, L"File", context, path, false);
  if (error.IsNotEmpty()) return error;
  uint32_t type = 0;
  bool given = false;
  error = EvaluateFileEncoding(context, type, given);
  if (error.IsNotEmpty()) return error;
  // The encoding type goes along with whether it was given, since "auto" and an absent argument
  // both yield type 0.
  CFileContentSource source(path, type, given, m_pSkipIfMissing != nullptr, false);
  CStringContentDest dest(&output);
  return context.CopyContent(source, dest, false);
}

}  // namespace NQuorvel
