#include "engine/FunctionFactory.h"

#include "engine/Function.h"
#include "engine/TextUtils.h"
#include "engine/UserFunctions.h"
#include "engine/functions/FunctionDeleteFunction.h"
#include "engine/functions/FunctionError.h"
#include "engine/functions/FunctionFor.h"
#include "engine/functions/FunctionForEach.h"
#include "engine/functions/FunctionGate.h"
#include "engine/functions/FunctionIf.h"
#include "engine/functions/FunctionMakeFunction.h"
#include "engine/functions/FunctionNoOutput.h"
#include "engine/functions/FunctionUntil.h"
#include "engine/functions/FunctionUserFunction.h"
#include "engine/functions/FunctionWhile.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

typedef CFunction* (*Creator)();

template <class T>
CFunction* Make() {
  return new T;
}

// The built-ins, compared in this order with the lower-cased name. A row without a creator
// is not available yet and is reported as an unknown function.
const struct {
  const wchar_t* name;
  Creator create;
} kBuiltIns[] = {
    {L"addsubparams", nullptr},
    {L"changecase", nullptr},
    {L"count", nullptr},
    {L"decode", nullptr},
    {L"deletefunction", &Make<CFunctionDeleteFunction>},
    {L"encode", nullptr},
    {L"error", &Make<CFunctionError>},
    {L"findsubparam", nullptr},
    {L"for", &Make<CFunctionFor>},
    {L"foreach", &Make<CFunctionForEach>},
    {L"gate", &Make<CFunctionGate>},
    {L"if", &Make<CFunctionIf>},
    {L"input", nullptr},
    {L"join", nullptr},
    {L"makefunction", &Make<CFunctionMakeFunction>},
    {L"nooutput", &Make<CFunctionNoOutput>},
    {L"output", nullptr},
    {L"process", nullptr},
    {L"replace", nullptr},
    {L"search", nullptr},
    {L"set", nullptr},
    {L"setsubparams", nullptr},
    {L"sortsubparams", nullptr},
    {L"split", nullptr},
    {L"sub", nullptr},
    {L"subparamcount", nullptr},
    {L"sum", nullptr},
    {L"unset", nullptr},
    {L"unsetsubparams", nullptr},
    {L"until", &Make<CFunctionUntil>},
    {L"use", nullptr},
    {L"while", &Make<CFunctionWhile>},
    {L"_writeparamtree", nullptr},
};

Creator FindBuiltIn(const std::wstring& lcName) {
  for (const auto& row : kBuiltIns)
    if (lcName == row.name) return row.create;
  return nullptr;
}

void AddNamedError(CErrorText& error, UINT id, const wchar_t* placeholder, const std::wstring& name,
                   const SourcePosition& position) {
  CText message(id, L"");
  message.Replace(placeholder, name);
  FormatError(error, message.GetString(), position);
}

}  // namespace

bool IsBuiltInFunction(const std::wstring& lcName) { return FindBuiltIn(lcName) != nullptr; }

CErrorText CreateFunction(const std::wstring& name, const SourcePosition& position,
                          CUserFunctions& functions, CFunction*& out) {
  out = NULL;
  FunctionName functionName;
  CErrorText error = functions.CheckName(name, position, functionName);
  if (error.IsNotEmpty()) return error;
  // A user function of the name hides a built-in; the call keeps its own handle to the
  // definition, so the definition outlives the call even when the call deletes it.
  CUserFunctionHandle definition;
  if (functions.Get(functionName, definition)) {
    out = new CFunctionUserFunction(definition);
    return error;
  }
  Creator create = FindBuiltIn(functionName.lowerName);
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
  out->SetCall(&call);
  for (const CParsePartHandle& argument : call.children) {
    const CParsePart& part = *argument.Get();
    int answer = out->SetArgument(ToLowerCopy(part.name), argument);
    if (answer == kArgAccepted) continue;
    UINT id = answer == kArgUnknown ? 40123 : answer == kArgNeedsValue ? 40102 : 40101;
    AddNamedError(error, id, L"[ARG]", part.name, part.position);
    AddNamedError(error, 40120, L"[FUNC]", call.name, call.position);
    delete out;
    out = NULL;
    break;
  }
  return error;
}

}  // namespace NQuorvel
