// CUserFunctions: the user-function registry of a run. Each lower-cased name maps to its
// definitions, oldest first; the last one is the one that calls reach.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ErrorText.h"
#include "engine/UserFunction.h"

namespace NQuorvel {

// A checked function name: as written, and lower-cased (A-Z only) as the registry's key.
struct FunctionName {
  std::wstring name;
  std::wstring lowerName;
};

class CUserFunctions {
public:
  typedef std::vector<CUserFunctionHandle> DefinitionList;  // oldest first, never empty
  typedef std::map<std::wstring, DefinitionList, std::less<> > DefinitionMap;  // found by views too

  CUserFunctions();
  virtual ~CUserFunctions();
  // Copies share the definitions (further handles), so a saved copy can be restored.
  CUserFunctions(const CUserFunctions& other);
  CUserFunctions& operator=(const CUserFunctions& other);

  // Valid names fill `functionName` and succeed; others give message 40111 at `position`
  // and leave `functionName` as it was.
  static CErrorText CheckName(const std::wstring& name, const SourcePosition& position,
                              FunctionName& functionName);

  // The definitions of a lower-cased name, or null when it has none.
  const DefinitionList* Find(std::wstring_view lowerName) const;
  // Names the definition as written and makes it the name's current one. A handle without
  // a value is not added.
  void Add(const FunctionName& functionName, const CUserFunctionHandle& definition);
  // The newest definition; false (and `definition` unchanged) when the name has none.
  bool Get(const FunctionName& functionName, CUserFunctionHandle& definition) const;
  // Removes the newest definition, uncovering the one before it; the entry goes with the
  // last one. An unknown name is ignored.
  void Delete(const FunctionName& functionName);

  const DefinitionMap& GetDefinitions() const { return m_Definitions; }
  void SetDefinitions(const DefinitionMap& definitions);

  // Changes with every change of the map, and differs between any two registries or states
  // of one, so that a call prepared against one generation knows when to look again.
  uint64_t GetGeneration() const { return m_Generation; }

private:
  void Changed();

  DefinitionMap m_Definitions;
  uint64_t m_Generation;
};

}  // namespace NQuorvel
