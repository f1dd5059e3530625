#include "engine/functions/FunctionParamLookup.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "foundation/Text.h"

namespace NQuorvel {

CErrorText EvaluateParamArgument(const CFunction& function, CProcessingContext& context,
                                 const CParsePart* argument, CParamQualifier& param) {
  return EvaluateParamPathArgument(function, context, argument, L"Param", true, param.text,
                                   param.path);
}

CErrorText FindParamOrFail(CProcessingContext& context, const CParamQualifier& param,
                           const CParsePart& argument, CParam*& found) {
  CErrorText error;
  found = LookUpParam(context, param.path);
  if (!found) AddParamNotSetError(error, param.text, argument);
  return error;
}

CParam* LookUpParam(CProcessingContext& context, const CParamPath& path) {
  CParam* found = nullptr;
  // With false, Find adds nothing to the tree; found then stays null for a missing parameter.
  context.GetParams().Find(path, found, false);
  return found;
}

void AddParamNotSetError(CErrorText& error, const std::wstring& qualifier,
                         const CParsePart& argument) {
  CText message(40116, L"");
  message.ReplaceMany({{L"[PARAM]", qualifier}, {L"[ARG]", argument.name}});
  FormatError(error, message.GetString(), argument.position);
}

}  // namespace NQuorvel
