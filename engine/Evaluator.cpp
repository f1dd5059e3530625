#include "engine/Evaluator.h"

#include <memory>

#include "engine/Function.h"
#include "engine/FunctionFactory.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/TextUtils.h"
#include "foundation/CaseFold.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

void AddArgError(CErrorText& error, UINT id, const std::wstring& arg, const SourcePosition& position) {
  CText message(id, L"");
  message.Replace(L"[ARG]", arg);
  FormatError(error, message.GetString(), position);
}

// The parameter a qualifier-value argument names, without creating anything; 40116 when
// there is none.
CErrorText FindQualifiedParam(const CParsePart& argument, CProcessingContext& context, CParam*& found) {
  found = NULL;
  CErrorText error;
  // A qualifier of one short name (the common case in loop bodies) is looked up through a
  // folded copy on the stack, without a parsed path.
  const std::wstring& qualifier = argument.value;
  bool simple = !qualifier.empty() && qualifier.size() <= 64;
  for (size_t i = 0; simple && i < qualifier.size(); ++i) simple = IsNameChar(qualifier[i]);
  if (simple) {
    found = context.GetParams().GetRoot().FindChildByLowerName(CFoldedName(qualifier).View());
  } else {
    CParamPath path;
    error = ParseQualifier(qualifier, argument.position, argument.name, path);
    if (error.IsNotEmpty()) return error;
    context.GetParams().Find(path, found, false);
  }
  if (!found) {
    CText message(40116, L"");
    message.ReplaceMany({{L"[PARAM]", argument.value}, {L"[ARG]", argument.name}});
    FormatError(error, message.GetString(), argument.position);
  }
  return error;
}

// Errors shared by every evaluator for an absent argument or a flag; true when handled.
bool CheckGivenAndValued(const CFunction& function, const CParsePart* argument,
                         const std::wstring& displayName, bool allowFlag, CErrorText& error) {
  if (!argument) {
    AddArgError(error, 40098, displayName, function.GetCall()->position);
    return true;
  }
  if (argument->type == PartFlag) {
    if (!allowFlag) AddArgError(error, 40099, displayName, argument->position);
    return true;
  }
  return false;
}

}  // namespace

std::wstring UnescapeDelimiters(const std::wstring& value) {
  std::wstring text(value);
  ReplaceAll(text, L"<#<#", L"<#");
  ReplaceAll(text, L"#>#>", L"#>");
  return text;
}

CErrorText EvaluateContent(const CParsePart& content, CProcessingContext& context, std::wstring& output) {
  output.clear();
  return AppendContent(content, context, output);
}

CErrorText AppendContent(const CParsePart& content, CProcessingContext& context, std::wstring& output) {
  CErrorText error = context.EnterFunction(content);
  if (error.IsNotEmpty()) return error;
  for (const CParsePartHandle& childRef : content.children) {
    CParsePart& child = *childRef.Get();
    if (child.type == PartLiteral) {
      if (child.value.find(L'#') == std::wstring::npos) output += child.value;
      else output += UnescapeDelimiters(child.value);
    } else if (child.type == PartCall) {
      CFunction* created = NULL;
      error = SetUpFunction(child, context.GetUserFunctions(), created);
      if (error.IsNotEmpty()) break;
      std::unique_ptr<CFunction> function(created);
      std::wstring result;
      error = function->Execute(context, result);
      if (error.IsNotEmpty()) {
        CText message(40117, L"");
        message.Replace(L"[FUNC]", child.name);
        FormatError(error, message.GetString(), child.position);
        break;
      }
      if (output.empty()) output.swap(result);
      else output += result;
    }
  }
  context.LeaveFunction();
  return error;
}

CErrorText EvaluateArgument(const CFunction& function, const CParsePart* argument,
                            const std::wstring& displayName, CProcessingContext& context,
                            std::wstring& result, bool allowFlag) {
  CErrorText error;
  result.clear();
  if (CheckGivenAndValued(function, argument, displayName, allowFlag, error)) return error;
  switch (argument->type) {
    case PartQuoted:
      result = argument->value;
      break;
    case PartQualifier: {
      CParam* found = NULL;
      error = FindQualifiedParam(*argument, context, found);
      if (found) result = found->GetValue();
      break;
    }
    case PartContent:
      error = EvaluateContent(*argument, context, result);
      break;
  }
  return error;
}

CErrorText AppendArgumentText(const CFunction& function, const CParsePart* argument, const std::wstring& displayName,
                              CProcessingContext& context, std::wstring& output) {
  if (!argument || argument->type != PartContent) {
    std::wstring text;
    CErrorText error = EvaluateArgument(function, argument, displayName, context, text, false);
    output += text;
    return error;
  }
  return AppendContent(*argument, context, output);
}

CErrorText FindArgumentParam(const CFunction& function, const CParsePart* argument, const std::wstring& displayName,
                             CProcessingContext& context, const CParam*& found) {
  found = NULL;
  CErrorText error;
  if (CheckGivenAndValued(function, argument, displayName, false, error)) return error;
  CParam* param = NULL;
  error = FindQualifiedParam(*argument, context, param);
  found = param;
  return error;
}

CErrorText EvaluateParamPathArgument(const CFunction& function, CProcessingContext& context,
                                     const CParsePart* argument, const wchar_t* displayName,
                                     bool required, std::wstring& text, CParamPath& path) {
  CErrorText error;
  if (!argument && !required) return error;
  error = EvaluateArgument(function, argument, displayName, context, text, false);
  if (!error.IsNotEmpty() && argument) error = ParseQualifier(text, argument->position, displayName, path);
  return error;
}

CErrorText EvaluateArgumentToParam(const CFunction& function, const CParsePart* argument,
                                   const std::wstring& displayName, CProcessingContext& context,
                                   CParam& target, bool allowFlag) {
  CErrorText error;
  target.Clear();
  if (CheckGivenAndValued(function, argument, displayName, allowFlag, error)) return error;
  switch (argument->type) {
    case PartQuoted:
      target.SetValue(argument->value);
      break;
    case PartQualifier: {
      CParam* found = NULL;
      error = FindQualifiedParam(*argument, context, found);
      if (found) target.CopyFrom(*found);
      break;
    }
    case PartContent: {
      std::wstring text;
      error = EvaluateContent(*argument, context, text);
      if (!error.IsNotEmpty()) target.SetValue(text);
      break;
    }
  }
  return error;
}

CErrorText EvaluateFunctionNameArgument(const CFunction& function, const CParsePart* argument,
                                        const std::wstring& displayName, CProcessingContext& context,
                                        FunctionName& name) {
  std::wstring text;
  CErrorText error = EvaluateArgument(function, argument, displayName, context, text, false);
  if (!error.IsNotEmpty()) error = CUserFunctions::CheckName(text, argument->position, name);
  return error;
}

}  // namespace NQuorvel
