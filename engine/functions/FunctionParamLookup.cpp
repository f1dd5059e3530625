/*
 * Turns an already evaluated path into a parameter pointer, and builds the error a caller reports
 * when that pointer comes back null.
 */
#include "engine/functions/FunctionParamLookup.h"

#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "foundation/Text.h"

namespace NQuorvel {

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
