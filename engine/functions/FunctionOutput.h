// output: a text written to any number of files, optionally shown in a message box and
// passed on as the call's output.
#pragma once

#include <windows.h>

#include "engine/functions/FunctionExternalFile.h"

namespace NQuorvel {

// How the "screen" flag shows its box: MessageBoxW's shape, so MessageBoxW is the default.
typedef int(WINAPI* OutputMessageBoxFunction)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Installs the function that shows the box (null puts MessageBoxW back); returns the one it
// replaces. Tests install a recorder so that no box blocks them.
OutputMessageBoxFunction SetOutputMessageBox(OutputMessageBoxFunction function);

class CFunctionOutput : public CFunctionExternalFile {
public:
  CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

private:
  CParsePart* m_pScreen = nullptr;          // a flag
  CArgumentList m_Files;                    // "file", any number, in written order
  CParsePart* m_pFunctionResult = nullptr;  // a flag
  CParsePart* m_pContent = nullptr;
};

}  // namespace NQuorvel
