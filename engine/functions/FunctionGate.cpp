/*
 * Runs the content and afterwards puts parameters and user functions back, apart from those
 * listed. Execute takes the snapshots and resolves the listed names before the content runs, so
 * the content cannot change which ones are listed. Afterwards the present state of each listed
 * item is merged into the snapshot, and the snapshot then replaces the live state. Parameters and
 * functions go through the same steps independently of each other.
 */
#include "engine/functions/FunctionGate.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

int CFunctionGate::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"content") return AssignArgument(m_pContent, part);
  if (lcName == L"param") return AppendArgument(m_Params, part);
  if (lcName == L"allparams") return AssignArgument(m_pAllParams, part);
  if (lcName == L"function") return AppendArgument(m_Functions, part);
  if (lcName == L"allfunctions") return AssignArgument(m_pAllFunctions, part);
  return kArgUnknown;
}

CErrorText CFunctionGate::CollectParamPaths(const CArgumentList& params,
                                            CProcessingContext& context,
                                            std::vector<CParamPath>& paths) const {
  CErrorText error;
  for (const CParsePartHandle& part : params) {
    std::wstring text;
    CParamPath path;
    error = EvaluateParamPathArgument(*this, context, part.Get(), L"Param", true, text, path);
    if (error.IsNotEmpty()) return error;
    paths.push_back(path);
  }
  return error;
}

CErrorText CFunctionGate::CollectFunctionNames(const CArgumentList& functions,
                                               CProcessingContext& context,
                                               std::vector<FunctionName>& names) const {
  CErrorText error;
  for (const CParsePartHandle& part : functions) {
    FunctionName name;
    error = EvaluateFunctionNameArgument(*this, part.Get(), L"Function", context, name);
    if (error.IsNotEmpty()) return error;
    names.push_back(name);
  }
  return error;
}

CErrorText CFunctionGate::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CErrorText error;
  // True means that a snapshot is taken and put back. With "allparams" or "allfunctions" there is
  // no snapshot, and the matching "param" or "function" arguments are not evaluated at all.
  const bool keepParams = m_pAllParams == nullptr;
  const bool keepFunctions = m_pAllFunctions == nullptr;

  // The parameter snapshot comes before the "param" arguments are evaluated, the registry
  // snapshot after them and before the "function" arguments.
  CParams savedParams;
  std::vector<CParamPath> paths;
  if (keepParams) {
    savedParams = context.GetParams();
    error = CollectParamPaths(m_Params, context, paths);
    if (error.IsNotEmpty()) return error;
  }
  CUserFunctions savedFunctions;
  std::vector<FunctionName> names;
  if (keepFunctions) {
    savedFunctions = context.GetUserFunctions();
    error = CollectFunctionNames(m_Functions, context, names);
    if (error.IsNotEmpty()) return error;
  }

  error = EvaluateArgument(*this, m_pContent, L"Content", context, output, false);
  if (error.IsNotEmpty()) return error;

  if (keepParams) {
    CParams& live = context.GetParams();
    // The merge goes from the live tree into the snapshot. If a and b are 1 before, a is listed,
    // and the content sets a to 2 and b to 3, the snapshot gets a = 2 and keeps b = 1, and that is
    // what the gate leaves behind.
    for (const CParamPath& path : paths) {
      CParam* current = nullptr;
      if (live.Find(path, current, false)) {
        CParam* kept = nullptr;
        if (savedParams.Find(path, kept, true)) kept->CopyFrom(*current);
      } else {
        // A listed parameter that the content deleted must go from the snapshot too, or putting
        // the snapshot back would revive it.
        savedParams.Unset(path);
      }
    }
    // Comes after the loop, which still reads the listed parameters from the live tree.
    live.GetRoot() = savedParams.GetRoot();
  }
  if (keepFunctions) {
    CUserFunctions& live = context.GetUserFunctions();
    for (const FunctionName& name : names) {
      CUserFunctionHandle current;
      if (live.Get(name, current)) {
        // A record of its own: the registry names it as written in this gate.
        savedFunctions.Add(name, CUserFunctionHandle(new CUserFunction(*current.Get())));
      } else {
        // As with parameters, the deletion of a listed function outlives the gate.
        savedFunctions.Delete(name);
      }
    }
    live.SetDefinitions(savedFunctions.GetDefinitions());
  }
  return error;
}

}  // namespace NQuorvel
