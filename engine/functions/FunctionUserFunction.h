// One call of a user function. Each declared argument is bound to the top-level parameter
// of its name while the content runs; after a successful content those parameters are put
// back as they were (after a failure nothing is put back). The object holds its own handle
// to the definition, so the content may delete or redeclare the function it runs.
#pragma once

#include <map>
#include <string>

#include "engine/Function.h"
#include "engine/Params.h"
#include "engine/UserFunction.h"

namespace NQuorvel {

// One declared argument during one call.
struct UserArgumentSlot {
  UserArgumentSlot() : kind(ArgKindArg), existed(false), hasValue(false) {}
  virtual ~UserArgumentSlot() {}

  EArgumentKind kind;
  CParamId id;          // the declared name: finds the top-level parameter
  bool existed;         // whether that parameter existed before the call
  CParam saved;         // its value and subtree before the call
  bool hasValue;        // false: the parameter is removed while the content runs
  CParam newValue;      // the value for the call
  CArgumentList given;  // the call's parts for this name, in written order
};

class CFunctionUserFunction : public CFunction {
public:
  explicit CFunctionUserFunction(const CUserFunctionHandle& definition);
  virtual ~CFunctionUserFunction() {}
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output) override;
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part) override;
  // The slots hold one call's values (a repeatable argument's gather), so a call is set up
  // afresh at every evaluation.
  virtual bool IsReusable() const override { return false; }

  // The steps of a call, in this order around the content.
  void SaveParameters(CProcessingContext& context);
  CErrorText EvaluateArguments(CProcessingContext& context);
  void ApplyArguments(CProcessingContext& context);
  void RestoreParameters(CProcessingContext& context);

private:
  CUserFunctionHandle m_Definition;
  std::map<std::wstring, UserArgumentSlot> m_Slots;  // by lower-case argument name
};

}  // namespace NQuorvel
