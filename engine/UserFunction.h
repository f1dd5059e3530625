// CUserFunction: one definition of a user function, shared through CUserFunctionHandle.
// The registry sets the name; the content and the declared arguments follow it.
#pragma once

#include <string>

#include "engine/RefCounter.h"

namespace NQuorvel {

struct CUserFunction {
  std::wstring name;  // as written in the definition that added it
};

typedef CRefCounter<CUserFunction*, &PtrDeleter<CUserFunction*>> CUserFunctionHandle;

}  // namespace NQuorvel
