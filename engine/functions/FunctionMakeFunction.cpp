/*
 * Builds the record of a user function and enters it in the registry. Execute evaluates the name,
 * then the argument definitions kind by kind, while the content is stored as a parsed part and not
 * evaluated. The kind number ties the steps together: it selects the row of the keyword table, the
 * list that SetArgument fills and the map in the record.
 */
#include "engine/functions/FunctionMakeFunction.h"

#include "engine/Evaluator.h"
#include "engine/ProcessingContext.h"
#include "engine/UserFunctions.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

// The row number is the kind, so the rows must stay in the order of the argument kinds. The
// lower-case name is matched against the script's argument names, and the display name is passed
// on when a definition is evaluated.
const struct {
  const wchar_t* lcName;
  const wchar_t* displayName;
} kKinds[ArgKindCount] = {{L"arg", L"Arg"},
                          {L"optarg", L"OptArg"},
                          {L"optemptyarg", L"OptEmptyArg"},
                          {L"multiarg", L"MultiArg"},
                          {L"optmultiarg", L"OptMultiArg"}};

void AddDefinitionError(CErrorText& error, UINT id, const std::wstring& text,
                        const CParsePart& part) {
  CText message(id, L"");
  message.Replace(L"[PARAM]", text);
  FormatError(error, message.GetString(), part.position);
}

}  // namespace

int CFunctionMakeFunction::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"name") return AssignArgument(m_pName, part);
  if (lcName == L"content") return AssignArgument(m_pContent, part);
  for (int kind = 0; kind < ArgKindCount; ++kind)
    if (lcName == kKinds[kind].lcName) return AppendArgument(m_Definitions[kind], part);
  return kArgUnknown;
}

CErrorText CFunctionMakeFunction::CollectArgumentDefinitions(const CArgumentList& definitions,
                                                             const wchar_t* kindName,
                                                             CProcessingContext& context,
                                                             ArgumentDefinitionMap& target) {
  CErrorText error;
  for (const CParsePartHandle& handle : definitions) {
    const CParsePart* part = handle.Get();
    std::wstring text;
    CParamPath path;
    error = EvaluateParamPathArgument(*this, context, part, kindName, true, text, path);
    if (error.IsNotEmpty()) return error;
    // A definition must name a single component: "a.b" has two and ends with 40100, reported with
    // the text as evaluated.
    if (path.size() != 1) {
      AddDefinitionError(error, 40100, text, *part);
      return error;
    }
    // A position would make a call address (and delete, and put back) whichever top-level
    // parameter stands there, and no call could name the argument anyway.
    if (path[0].isIndex) {
      AddDefinitionError(error, 40150, text, *part);
      return error;
    }
    // The entry is created or found by lower-case name, so "X" and later "x" within one kind share
    // one entry, which ends up with the id of the later one.
    ArgumentDefinition& definition = target[path[0].lcname];
    definition.id = path[0];
  }
  return error;
}

CErrorText CFunctionMakeFunction::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  FunctionName name;
  CErrorText error = EvaluateFunctionNameArgument(*this, m_pName, L"Name", context, name);
  if (error.IsNotEmpty()) return error;
  // An absent content has no part of its own to point at, so the error takes the position of the
  // call.
  if (!m_pContent) {
    CText message(40098, L"");
    message.Replace(L"[ARG]", L"Content");
    FormatError(error, message.GetString(), GetCall()->position);
    return error;
  }
  // Owned by the handle from here on, so a failure below drops it.
  CUserFunctionHandle record(new CUserFunction);
  record->content = *m_pContent;  // shares the content's child parts
  for (int kind = 0; kind < ArgKindCount; ++kind) {
    error = CollectArgumentDefinitions(m_Definitions[kind], kKinds[kind].displayName, context,
                                       record->arguments[kind]);
    if (error.IsNotEmpty()) return error;
  }
  // Registration comes last: an error in any definition returns earlier and leaves the registry
  // without the new function.
  context.GetUserFunctions().Add(name, record);
  return error;
}

}  // namespace NQuorvel
