#include "engine/FunctionFactory.h"

#include "engine/Function.h"
#include "engine/TextUtils.h"
#include "engine/UserFunctions.h"
#include "engine/functions/FunctionAddSubParams.h"
#include "engine/functions/FunctionChangeCase.h"
#include "engine/functions/FunctionCount.h"
#include "engine/functions/FunctionDecode.h"
#include "engine/functions/FunctionEncode.h"
#include "engine/functions/FunctionFindSubParam.h"
#include "engine/functions/FunctionInput.h"
#include "engine/functions/FunctionJoin.h"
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
#include "engine/functions/FunctionUse.h"
#include "engine/functions/Function_WriteParamTree.h"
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
    {L"addsubparams", &Make<CFunctionAddSubParams>},
    {L"changecase", &Make<CFunctionChangeCase>},
    {L"count", &Make<CFunctionCount>},
    {L"decode", &Make<CFunctionDecode>},
    {L"deletefunction", nullptr},
    {L"encode", &Make<CFunctionEncode>},
    {L"error", nullptr},
    {L"findsubparam", &Make<CFunctionFindSubParam>},
    {L"for", nullptr},
    {L"foreach", nullptr},
    {L"gate", nullptr},
    {L"if", nullptr},
    {L"input", &Make<CFunctionInput>},
    {L"join", &Make<CFunctionJoin>},
    {L"makefunction", nullptr},
    {L"nooutput", nullptr},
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
    {L"until", nullptr},
    {L"use", &Make<CFunctionUse>},
    {L"while", nullptr},
    {L"_writeparamtree", &Make<CFunction_WriteParamTree>},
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
