// Function objects by name: a user function of that name first, then the built-ins.
#pragma once

#include <string>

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

// The lower-cased name of the built-in at a position of the factory's table; null past its end.
const wchar_t* BuiltInFunctionName(size_t index);

}  // namespace NQuorvel
