/*
 * Writes one evaluated content to any number of files and, if asked, shows it in a message box and
 * returns it as the function's result. Paths are evaluated first, then the content, then the
 * encoding, which holds for all the files.
 */
#include "engine/functions/FunctionOutput.h"

#include <vector>

#include "engine/Content.h"
#include "engine/Evaluator.h"
#include "engine/ProcessingContext.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

// The box is called through this pointer so that it can be exchanged. MessageBoxW itself returns
// only once the user closes the box.
OutputMessageBoxFunction g_OutputMessageBox = &MessageBoxW;

}  // namespace

// Returns the function used until now, so a caller can put it back later; null selects MessageBoxW
// again.
OutputMessageBoxFunction SetOutputMessageBox(OutputMessageBoxFunction function) {
  OutputMessageBoxFunction previous = g_OutputMessageBox;
  g_OutputMessageBox = function ? function : &MessageBoxW;
  return previous;
}

int CFunctionOutput::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"file") return AppendArgument(m_Files, part);
  if (lcName == L"content") return AssignArgument(m_pContent, part);
  if (lcName == L"screen") return AssignArgument(m_pScreen, part);
  if (lcName == L"functionresult") return AssignArgument(m_pFunctionResult, part);
  if (lcName == L"fileencoding") return AssignArgument(m_pFileEncoding, part);
  return kArgUnknown;
}

CErrorText CFunctionOutput::Execute(CProcessingContext& context, std::wstring& output) {
  CErrorText error;
  // Every argument is evaluated before any file is touched.
  std::vector<std::wstring> paths(m_Files.size());
  for (size_t i = 0; i < m_Files.size(); ++i) {
    error = EvaluateArgument(*this, m_Files[i].Get(), L"File", context, paths[i], false);
    if (error.IsNotEmpty()) return error;
  }
  std::wstring content;
  error = EvaluateArgument(*this, m_pContent, L"Content", context, content, false);
  if (error.IsNotEmpty()) return error;
  uint32_t type = 0;
  bool given = false;
  error = EvaluateFileEncoding(context, type, given);
  if (error.IsNotEmpty()) return error;

  // Each file is replaced as a whole; the first failure leaves the later files untouched.
  CStringContentSource source(content);
  for (const std::wstring& path : paths) {
    CFileContentDest dest(path, type, given, false);
    error = context.CopyContent(source, dest, false);
    if (error.IsNotEmpty()) break;
  }
  // Reached after a file error too, because the loop breaks instead of returning; the error is
  // still returned at the end.
  if (m_pScreen) g_OutputMessageBox(nullptr, content.c_str(), CText(40130, L"").GetText(), MB_OK);
  // The swap takes the text out of content, so it has to follow the message box.
  if (m_pFunctionResult) output.swap(content);
  else output.clear();
  return error;
}

}  // namespace NQuorvel
