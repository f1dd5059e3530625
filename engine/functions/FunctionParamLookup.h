// Helpers shared by the functions that work on a parameter named by their "param" argument.
#pragma once

#include <string>

#include "engine/ErrorText.h"
#include "engine/ParamPath.h"
#include "engine/ParsePart.h"

namespace NQuorvel {

class CParam;
class CProcessingContext;

class CFunction;

// A "param" argument as evaluated: the qualifier's text and its path.
struct CParamQualifier {
  std::wstring text;
  CParamPath path;
};

// Evaluates the required "param" argument ("Param" in messages) and parses it.
CErrorText EvaluateParamArgument(const CFunction& function, CProcessingContext& context,
                                 const CParsePart* argument, CParamQualifier& param);

// The parameter of the qualifier, without creating anything; when it is missing, null and
// message 40116 for the argument (AddParamNotSetError). Looked up only after the last
// argument evaluation, as LookUpParam.
CErrorText FindParamOrFail(CProcessingContext& context, const CParamQualifier& param,
                           const CParsePart& argument, CParam*& found);

// The parameter of a path in the context's tree, without creating anything; null when
// missing. Callers look it up only after their last argument evaluation, since an
// argument's content may change or delete it.
CParam* LookUpParam(CProcessingContext& context, const CParamPath& path);

// Appends message 40116 for a missing parameter: [PARAM] the qualifier as evaluated, [ARG]
// the argument's name as written, positioned at that argument.
void AddParamNotSetError(CErrorText& error, const std::wstring& qualifier,
                         const CParsePart& argument);

}  // namespace NQuorvel
