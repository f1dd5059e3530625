// Function objects by name: a user function of that name first, then the built-ins.
#pragma once

#include <string>
#include <vector>

#include "engine/ErrorText.h"
#include "engine/ParsePart.h"

namespace NQuorvel {

class CFunction;
class CUserFunctions;

// Creates the object for a name as written; out is null on failure (40111, 40125).
CErrorText CreateFunction(const std::wstring& name, const SourcePosition& position,
                          CUserFunctions& functions, CFunction*& out);

// Creates the object for a call part and offers it every argument; on failure out is null.
CErrorText SetUpFunction(CParsePart& call, CUserFunctions& functions, CFunction*& out);

// The lower-cased name of every built-in the factory creates, in its table's order (for
// what must cover each function: the hostile-input tests, the fuzz tokens).
std::vector<const wchar_t*> BuiltInFunctionNames();

}  // namespace NQuorvel
