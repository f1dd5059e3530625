/*
 * Wraps either a template file or an evaluated text in a content source and has the context
 * process it, writing through a destination built on the caller's output string. SetArgument has
 * to fill the argument pointers before Execute runs, and the first evaluation error ends the call
 * before any processing starts.
 */
#include "engine/functions/FunctionProcess.h"

#include <memory>

#include "engine/Content.h"
#include "engine/Evaluator.h"
#include "engine/ProcessingContext.h"
#include "foundation/Text.h"

namespace NQuorvel {

int CFunctionProcess::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"file") return AssignArgument(m_pFile, part);
  if (lcName == L"content") return AssignArgument(m_pContent, part);
  if (lcName == L"skipifmissing") return AssignArgument(m_pSkipIfMissing, part);
  if (lcName == L"fileencoding") return AssignArgument(m_pFileEncoding, part);
  return kArgUnknown;
}

CErrorText CFunctionProcess::Execute(CProcessingContext& context, std::wstring& output) {
  CErrorText error;
  // Each ! gives a bool, so equality means both pointers are set or both are null; m_pFile then
  // tells the two apart, 40104 for both and 40105 for neither.
  if (!m_pFile == !m_pContent) {  // neither or both: nothing is evaluated
    FormatError(error, CText(m_pFile ? 40104 : 40105, L"").GetString(), GetCall()->position);
    return error;
  }
  // Held by its base type so that both branches end in the same ProcessTemplate call.
  std::unique_ptr<CContentSource> source;
  if (m_pFile) {
    std::wstring path;
    error = EvaluateArgument(*this, m_pFile, L"File", context, path, false);
    if (error.IsNotEmpty()) return error;
    uint32_t type = 0;
    bool given = false;
    error = EvaluateFileEncoding(context, type, given);
    if (error.IsNotEmpty()) return error;
    source.reset(new CFileContentSource(path, type, given, m_pSkipIfMissing != nullptr, false));
  } else {
    std::wstring text;
    error = EvaluateArgument(*this, m_pContent, L"Content", context, text, false);
    if (error.IsNotEmpty()) return error;
    source.reset(new CStringContentSource(text));
  }
  CStringContentDest dest(&output);
  return context.ProcessTemplate(*source, dest, false);
}

}  // namespace NQuorvel
