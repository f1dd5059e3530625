// The record one processing step works on: copied from the step around it, so nested
// steps inherit what they do not set themselves.
#pragma once

#include <string>

#include "foundation/TextEncoding.h"

namespace NQuorvel {

struct CProcessingSettings {
  std::wstring mainInputPath;    // input of the outermost run, unresolved
  CTextEncoding encoding;        // of the text being read; the default for writing
  std::wstring currentFilePath;  // the file being processed, unresolved
  std::wstring mainOutputPath;   // output of the outermost run, unresolved
  std::wstring context;          // what error positions name
};

}  // namespace NQuorvel
