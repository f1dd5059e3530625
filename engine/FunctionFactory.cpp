#include "engine/FunctionFactory.h"

#include <string_view>
#include <unordered_map>

#include "engine/Function.h"
#include "engine/TextUtils.h"
#include "engine/UserFunctions.h"
#include "foundation/CaseFold.h"
#include "engine/functions/FunctionAddSubParams.h"
#include "engine/functions/FunctionChangeCase.h"
#include "engine/functions/FunctionCount.h"
#include "engine/functions/FunctionDecode.h"
#include "engine/functions/FunctionDeleteFunction.h"
#include "engine/functions/FunctionEncode.h"
#include "engine/functions/FunctionError.h"
#include "engine/functions/FunctionFindSubParam.h"
#include "engine/functions/FunctionFor.h"
#include "engine/functions/FunctionForEach.h"
#include "engine/functions/FunctionGate.h"
#include "engine/functions/FunctionIf.h"
#include "engine/functions/FunctionInput.h"
#include "engine/functions/FunctionJoin.h"
#include "engine/functions/FunctionMakeFunction.h"
#include "engine/functions/FunctionNoOutput.h"
#include "engine/functions/FunctionOutput.h"
#include "engine/functions/FunctionProcess.h"
#include "engine/functions/FunctionReplace.h"
#include "engine/functions/FunctionSearch.h"
#include "engine/functions/FunctionSet.h"
#include "engine/functions/FunctionSetSubParams.h"
#include "engine/functions/FunctionSortSubParams.h"
#include "engine/functions/FunctionSplit.h"
#include "engine/functions/FunctionSub.h"
#include "engine/functions/FunctionSubParamCount.h"
#include "engine/functions/FunctionSum.h"
#include "engine/functions/FunctionUnset.h"
#include "engine/functions/FunctionUnsetSubParams.h"
#include "engine/functions/FunctionUntil.h"
#include "engine/functions/FunctionUse.h"
#include "engine/functions/FunctionUserFunction.h"
#include "engine/functions/FunctionWhile.h"
#include "engine/functions/FunctionWriteParamTree.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

typedef CFunction* (*Creator)();

// Gives each class a plain function address for the table. T needs a constructor without
// arguments, so the user function object, which is built from a definition, cannot have a row.
template <class T>
CFunction* Make() {
  return new T;
}

// The built-ins, keyed by their lower-cased names.
const struct {
  // Must be written in lower case, since the lookup compares it exactly with the folded name; a
  // row in mixed case would not be found.
  const wchar_t* name;
  Creator create;
} kBuiltIns[] = {
    {L"addsubparams", &Make<CFunctionAddSubParams>},
    {L"changecase", &Make<CFunctionChangeCase>},
    {L"count", &Make<CFunctionCount>},
    {L"decode", &Make<CFunctionDecode>},
    {L"deletefunction", &Make<CFunctionDeleteFunction>},
    {L"encode", &Make<CFunctionEncode>},
    {L"error", &Make<CFunctionError>},
    {L"findsubparam", &Make<CFunctionFindSubParam>},
    {L"for", &Make<CFunctionFor>},
    {L"foreach", &Make<CFunctionForEach>},
    {L"gate", &Make<CFunctionGate>},
    {L"if", &Make<CFunctionIf>},
    {L"input", &Make<CFunctionInput>},
    {L"join", &Make<CFunctionJoin>},
    {L"makefunction", &Make<CFunctionMakeFunction>},
    {L"nooutput", &Make<CFunctionNoOutput>},
    {L"output", &Make<CFunctionOutput>},
    {L"process", &Make<CFunctionProcess>},
    {L"replace", &Make<CFunctionReplace>},
    {L"search", &Make<CFunctionSearch>},
    {L"set", &Make<CFunctionSet>},
    {L"setsubparams", &Make<CFunctionSetSubParams>},
    {L"sortsubparams", &Make<CFunctionSortSubParams>},
    {L"split", &Make<CFunctionSplit>},
    {L"sub", &Make<CFunctionSub>},
    {L"subparamcount", &Make<CFunctionSubParamCount>},
    {L"sum", &Make<CFunctionSum>},
    {L"unset", &Make<CFunctionUnset>},
    {L"unsetsubparams", &Make<CFunctionUnsetSubParams>},
    {L"until", &Make<CFunctionUntil>},
    {L"use", &Make<CFunctionUse>},
    {L"while", &Make<CFunctionWhile>},
    {L"_writeparamtree", &Make<CFunctionWriteParamTree>},
};

// Every call of a template looks its name up here, so the table is keyed once (by views of
// the table's own names).
Creator FindBuiltIn(std::wstring_view lcName) {
  static const std::unordered_map<std::wstring_view, Creator> byName = [] {
    std::unordered_map<std::wstring_view, Creator> map;
    // emplace ignores a key already present, so of two rows with one name the first would count.
    // The views stay valid because they point at string literals.
    for (const auto& row : kBuiltIns) map.emplace(row.name, row.create);
    return map;
  }();
  auto found = byName.find(lcName);
  return found == byName.end() ? nullptr : found->second;
}

void AddNamedError(CErrorText& error, UINT id, const wchar_t* placeholder, const std::wstring& name,
                   const SourcePosition& position) {
  CText message(id, L"");
  message.Replace(placeholder, name);
  FormatError(error, message.GetString(), position);
}

}  // namespace

// Lets a caller list the table by counting up from 0 until null: with 33 rows, 32 gives
// "_writeparamtree" and 33 gives null.
const wchar_t* BuiltInFunctionName(size_t index) {
  return index < sizeof kBuiltIns / sizeof kBuiltIns[0] ? kBuiltIns[index].name : nullptr;
}

CErrorText CreateFunction(const std::wstring& name, const SourcePosition& position,
                          CUserFunctions& functions, CFunction*& out) {
  out = nullptr;
  CErrorText error;
  if (!IsValidName(name)) {
    FunctionName unused;
    return CUserFunctions::CheckName(name, position, unused);  // its message
  }
  // Folded on the stack: no text is made for the lookups.
  const CFoldedName folded(name);
  // The view points into folded, which must stay in scope until both lookups are done.
  const std::wstring_view lowerName = folded.View();
  // A user function of the name hides a built-in; the call keeps its own handle to the
  // definition, so the definition outlives the call even when the call deletes it.
  if (const CUserFunctions::DefinitionList* definitions = functions.Find(lowerName)) {
    // With an empty list the name falls through to the built-ins; otherwise the last definition in
    // the list counts.
    if (!definitions->empty()) {
      out = new CFunctionUserFunction(definitions->back());
      return error;
    }
  }
  Creator create = FindBuiltIn(lowerName);
  if (!create) {
    AddNamedError(error, 40125, L"[FUNC]", name, position);
    return error;
  }
  out = create();
  return error;
}

CErrorText SetUpFunction(CParsePart& call, CUserFunctions& functions, CFunction*& out) {
  CErrorText error = CreateFunction(call.name, call.position, functions, out);
  if (error.IsNotEmpty()) return error;
  // Set before the arguments are offered, so that a SetArgument can already use GetCall.
  out->SetCall(&call);
  for (const CParsePartHandle& argument : call.children) {
    const CParsePart& part = *argument.Get();
    // The name is lowered for the comparison only; the errors below quote it as written.
    int answer = out->SetArgument(ToLowerCopy(part.name), argument);
    if (answer == kArgAccepted) continue;
    // A single-valued argument written twice answers kArgGivenTwice at its second part, which
    // gives 40101 at that part's position; the 40120 line at the call follows, keeping the
    // innermost cause first.
    UINT id = answer == kArgUnknown ? 40123 : answer == kArgNeedsValue ? 40102 : 40101;
    AddNamedError(error, id, L"[ARG]", part.name, part.position);
    AddNamedError(error, 40120, L"[FUNC]", call.name, call.position);
    // The first refused argument ends the set-up. The half-filled object is deleted and out set to
    // null, so that the caller can neither execute it nor delete it again.
    delete out;
    out = nullptr;
    break;
  }
  return error;
}

}  // namespace NQuorvel
