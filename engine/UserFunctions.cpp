#include "engine/UserFunctions.h"

#include "engine/TextUtils.h"
#include "foundation/Text.h"

namespace NQuorvel {

CUserFunctions::CUserFunctions() {}

CUserFunctions::~CUserFunctions() {}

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

const CUserFunctions::DefinitionList* CUserFunctions::Find(std::wstring_view lowerName) const {
  if (m_Definitions.empty()) return nullptr;
  DefinitionMap::const_iterator it = m_Definitions.find(lowerName);
  return it == m_Definitions.end() ? nullptr : &it->second;
}

void CUserFunctions::Add(const FunctionName& functionName, const CUserFunctionHandle& definition) {
  if (!definition.HasValue()) return;
  definition->name = functionName.name;
  m_Definitions[functionName.lowerName].push_back(definition);
}

bool CUserFunctions::Get(const FunctionName& functionName, CUserFunctionHandle& definition) const {
  const DefinitionList* list = Find(functionName.lowerName);
  if (!list || list->empty()) return false;
  definition = list->back();
  return true;
}

void CUserFunctions::Delete(const FunctionName& functionName) {
  DefinitionMap::iterator it = m_Definitions.find(functionName.lowerName);
  if (it == m_Definitions.end()) return;
  it->second.pop_back();
  if (it->second.empty()) m_Definitions.erase(it);
}

}  // namespace NQuorvel
