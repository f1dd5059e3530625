// Helpers shared by the functions that read a parameter named by their "param" argument.
#pragma once

#include <string>

#include "engine/ErrorText.h"
#include "engine/ParamPath.h"
#include "engine/ParsePart.h"

namespace NQuorvel {

class CParam;
class CProcessingContext;

// The parameter of a path in the context's tree, without creating anything; null when
// missing. Callers look it up only after their last argument evaluation, since an
// argument's content may change or delete it.
CParam* LookUpParam(CProcessingContext& context, const CParamPath& path);

// Appends message 40116 for a missing parameter: [PARAM] the qualifier as evaluated, [ARG]
// the argument's name as written, positioned at that argument.
void AddParamNotSetError(CErrorText& error, const std::wstring& qualifier,
                         const CParsePart& argument);

}  // namespace NQuorvel
