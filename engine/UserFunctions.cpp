/*
 * Keeps a stack of definitions for each lower-cased name: adding pushes, looking up reads the top,
 * deleting pops. Names are expected to have passed CheckName, since the other methods do not check
 * them again. Whatever alters the map also draws a new number from one counter shared by all
 * registries.
 */
#include "engine/UserFunctions.h"

#include "engine/TextUtils.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

// The engine runs on one thread: a plain counter, never reused.
uint64_t g_LastGeneration = 0;

}  // namespace

CUserFunctions::CUserFunctions() : m_Generation(++g_LastGeneration) {}

CUserFunctions::~CUserFunctions() {}

CUserFunctions::CUserFunctions(const CUserFunctions& other)
    : m_Definitions(other.m_Definitions), m_Generation(++g_LastGeneration) {}

CUserFunctions& CUserFunctions::operator=(const CUserFunctions& other) {
  m_Definitions = other.m_Definitions;
  // A fresh number, not the source's: with a registry at 5 and its saved copy at 6, an Add gives 7
  // and restoring the copy gives 8.
  Changed();
  return *this;
}

void CUserFunctions::Changed() { m_Generation = ++g_LastGeneration; }

void CUserFunctions::SetDefinitions(const DefinitionMap& definitions) {
  m_Definitions = definitions;
  Changed();
}

CErrorText CUserFunctions::CheckName(const std::wstring& name, const SourcePosition& position,
                                     FunctionName& functionName) {
  CErrorText error;
  if (!IsValidName(name)) {
    CText message(40111, L"The function name \"[NAME]\" is not valid");
    message.Replace(L"[NAME]", name);
    FormatError(error, message.GetString(), position);
    return error;
  }
  functionName.name = name;
  functionName.lowerName = ToLowerCopy(name);
  return error;
}

// The result points into the map, so it must not be kept across a change to the registry.
const CUserFunctions::DefinitionList* CUserFunctions::Find(std::wstring_view lowerName) const {
  if (m_Definitions.empty()) return nullptr;
  DefinitionMap::const_iterator it = m_Definitions.find(lowerName);
  return it == m_Definitions.end() ? nullptr : &it->second;
}

void CUserFunctions::Add(const FunctionName& functionName, const CUserFunctionHandle& definition) {
  if (!definition.HasValue()) return;
  // Written into the shared record, so every handle to it sees this name.
  definition->name = functionName.name;
  m_Definitions[functionName.lowerName].push_back(definition);
  Changed();
}

bool CUserFunctions::Get(const FunctionName& functionName, CUserFunctionHandle& definition) const {
  const DefinitionList* list = Find(functionName.lowerName);
  if (!list || list->empty()) return false;
  definition = list->back();
  return true;
}

void CUserFunctions::Delete(const FunctionName& functionName) {
  DefinitionMap::iterator it = m_Definitions.find(functionName.lowerName);
  // Nothing changed, so the generation stays and prepared calls remain valid.
  if (it == m_Definitions.end()) return;
  it->second.pop_back();
  // No empty list may stay behind, as the pop above relies on there being a last element.
  if (it->second.empty()) m_Definitions.erase(it);
  Changed();
}

}  // namespace NQuorvel
