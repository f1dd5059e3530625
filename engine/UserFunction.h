// CUserFunction: one definition of a user function, shared through CUserFunctionHandle.
// The registry sets the name; makefunction fills the content and the declared arguments.
// A record never changes once it is registered: a new definition is a new record.
#pragma once

#include <map>
#include <string>

#include "engine/ParamPath.h"
#include "engine/ParsePart.h"
#include "engine/RefCounter.h"

namespace NQuorvel {

// The five kinds of declared arguments, in the order in which they are collected and
// applied: a later kind of the same name decides its slot's kind.
enum EArgumentKind {
  ArgKindArg = 0,      // single, required
  ArgKindOptArg,       // single; absent: the parameter is removed for the call
  ArgKindOptEmptyArg,  // single; absent: the parameter is empty for the call
  ArgKindMultiArg,     // repeatable, required
  ArgKindOptMultiArg,  // repeatable; absent: the parameter is empty for the call
  ArgKindCount
};

// One declared argument: the name of its top-level parameter (always a name key).
struct ArgumentDefinition {
  virtual ~ArgumentDefinition() {}
  CParamId id;
};

// Keyed by the lower-case argument name, ordered code unit by code unit.
typedef std::map<std::wstring, ArgumentDefinition> ArgumentDefinitionMap;

struct CUserFunction {
  std::wstring name;  // as written in the definition that added it
  // A copy of the part given as "content": shares its child parts with the template's parse
  // tree, which keeps them alive as long as the record lives.
  CParsePart content;
  ArgumentDefinitionMap arguments[ArgKindCount];  // indexed by EArgumentKind
};

typedef CRefCounter<CUserFunction*, &PtrDeleter<CUserFunction*>> CUserFunctionHandle;

}  // namespace NQuorvel
