// makefunction: declares a user function: its name, its content (kept unevaluated until a
// call) and its arguments in five kinds. The new definition hides older ones of the name.
#pragma once

#include "engine/Function.h"
#include "engine/UserFunction.h"

namespace NQuorvel {

class CFunctionMakeFunction : public CFunction {
public:
  CFunctionMakeFunction() {}
  virtual ~CFunctionMakeFunction() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;

  // Evaluates each definition of one kind as a qualifier of exactly one name component and
  // enters it in the map under its lower-case name (a later one of the name replaces it).
  CErrorText CollectArgumentDefinitions(const CArgumentList& definitions, const wchar_t* kindName,
                                        CProcessingContext& context, ArgumentDefinitionMap& target);

private:
  CParsePart* m_pName = nullptr;
  CParsePart* m_pContent = nullptr;
  CArgumentList m_Definitions[ArgKindCount];  // "arg", "optarg", ... in written order
};

}  // namespace NQuorvel
