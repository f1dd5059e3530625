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

// The argument's name goes into message id, and that text becomes the [ERROR] of the line
// FormatError appends, so lines already in error stay.
void AddArgError(CErrorText& error, UINT id, std::wstring_view arg,
                 const SourcePosition& position) {
  CText message(id, L"");
  message.Replace(L"[ARG]", std::wstring(arg));
  FormatError(error, message.GetString(), position);
}

// What a function's object found through an argument that names the same parameter at
// every evaluation (a qualifier, a quoted path): FindKeptParam gives it while the tree's
// structure and root are those it was found under, KeepParam keeps a parameter found now.
bool FindKeptParam(const CFunction& function, const CParsePart* argument,
                   CProcessingContext& context, CParam*& found) {
  const CFoundParam& slot = function.FoundParamSlot(argument);
  if (slot.argument != argument || !slot.kept.Stands(&context.GetParams().GetRoot())) return false;
  found = slot.kept.param;
  return true;
}

void KeepParam(const CFunction& function, const CParsePart* argument, CProcessingContext& context,
               CParam* found) {
  CFoundParam& slot = function.FoundParamSlot(argument);
  slot.argument = argument;
  // The walk created nothing, so the count after it is the count it walked under.
  slot.kept.Keep(found, &context.GetParams().GetRoot(), g_ParamStructureEdits);
}

// The parameter a qualifier names, without creating anything; null when there is none.
CErrorText LookUpQualifier(const CParsePart& argument, CProcessingContext& context,
                           CParam*& found) {
  found = nullptr;
  // A qualifier of one short name (the common case in loop bodies) is looked up through a
  // folded copy on the stack, without a parsed path.
  const std::wstring& qualifier = argument.value;
  // The short way takes 1 to 64 characters that IsNameChar accepts; everything else, the empty
  // qualifier included, goes to ParseQualifier, so that its errors are reported.
  bool simple = !qualifier.empty() && qualifier.size() <= 64;
  for (size_t i = 0; simple && i < qualifier.size(); ++i) simple = IsNameChar(qualifier[i]);
  if (simple) {
    // The folded copy is a temporary that lives until the end of this statement, so its view must
    // not be stored. A miss gives null without an error.
    found = context.GetParams().GetRoot().FindChildByLowerName(CFoldedName(qualifier).View());
    return CErrorText();
  }
  CParamPath path;
  CErrorText error = ParseQualifier(qualifier, argument.position, argument.name, path);
  if (!error.IsNotEmpty()) context.GetParams().Find(path, found, false);
  return error;
}

// The parameter a qualifier-value argument names, without creating anything; 40116 when
// there is none. What the function's object found there last serves while the tree's
// structure is unchanged.
CErrorText FindQualifiedParam(const CFunction& function, const CParsePart& argument,
                              CProcessingContext& context, CParam*& found) {
  if (FindKeptParam(function, &argument, context, found)) return CErrorText();
  CErrorText error = LookUpQualifier(argument, context, found);
  // Only a hit is kept, so a missing parameter is searched for again each time and is found once
  // it exists. A qualifier that does not parse keeps its own error and gets no 40116.
  if (found) {
    KeepParam(function, &argument, context, found);
  } else if (!error.IsNotEmpty()) {
    CText message(40116, L"");
    message.ReplaceMany({{L"[PARAM]", argument.value}, {L"[ARG]", argument.name}});
    FormatError(error, message.GetString(), argument.position);
  }
  return error;
}

// Errors shared by every evaluator for an absent argument or a flag; true when handled.
bool CheckGivenAndValued(const CFunction& function, const CParsePart* argument,
                         std::wstring_view displayName, bool allowFlag, CErrorText& error) {
  // An absent argument has no position of its own, so the error points at the call.
  if (!argument) {
    AddArgError(error, 40098, displayName, function.GetCall()->position);
    return true;
  }
  if (argument->type == PartFlag) {
    // An allowed flag also counts as handled, with error empty: callers return at once with the
    // result they cleared beforehand.
    if (!allowFlag) AddArgError(error, 40099, displayName, argument->position);
    return true;
  }
  return false;
}

// Ends the run of a kept object however the execution ends.
class CRunGuard {
public:
  CRunGuard(CPreparedCall& prepared, const CFunction* function)
      : m_Prepared(prepared), m_pFunction(function) {}
  ~CRunGuard() { m_Prepared.Release(m_pFunction); }
  CRunGuard(const CRunGuard&) = delete;
  CRunGuard& operator=(const CRunGuard&) = delete;

private:
  CPreparedCall& m_Prepared;
  const CFunction* m_pFunction;
};

// One call, its output appended: the object the call keeps when it was set up against the
// registry as it is now, otherwise one set up now (with the set-up's errors), which the call
// keeps when it may.
CErrorText EvaluateCall(CParsePart& call, CProcessingContext& context, std::wstring& output) {
  CUserFunctions& functions = context.GetUserFunctions();
  // Read before the set-up, so the object is kept under the registry state its name was looked up
  // in, not under one its own execution brings about.
  const uint64_t generation = functions.GetGeneration();
  CErrorText error;
  std::unique_ptr<CFunction> own;
  CFunction* function = call.prepared.Acquire(generation);
  if (!function) {
    error = SetUpFunction(call, functions, function);
    if (error.IsNotEmpty()) return error;
    // own takes an object that is not reusable or that Keep declines, and deletes it on return;
    // otherwise the call part holds it and own stays empty.
    if (!function->IsReusable() || !call.prepared.Keep(function, generation)) own.reset(function);
  }
  {
    // This block closes before own is destroyed, so Release gets a pointer to an object that still
    // exists.
    CRunGuard running(call.prepared, function);
    error = function->ExecuteAppend(context, output);
  }
  if (error.IsNotEmpty()) {
    CText message(40117, L"");
    message.Replace(L"[FUNC]", call.name);
    FormatError(error, message.GetString(), call.position);
  }
  return error;
}

}  // namespace

// For example, "<#<#x#>#>" becomes "<#x#>".
std::wstring UnescapeDelimiters(const std::wstring& value) {
  std::wstring text(value);
  ReplaceAll(text, L"<#<#", L"<#");
  ReplaceAll(text, L"#>#>", L"#>");
  return text;
}

CErrorText EvaluateContent(const CParsePart& content, CProcessingContext& context,
                           std::wstring& output) {
  output.clear();
  return AppendContent(content, context, output);
}

CErrorText AppendContent(const CParsePart& content, CProcessingContext& context,
                         std::wstring& output) {
  // A refused entry returns without LeaveFunction. Once entered, a failing call breaks out of the
  // loop instead of returning, so that LeaveFunction still runs and the nesting count stays
  // balanced.
  CErrorText error = context.EnterFunction(content);
  if (error.IsNotEmpty()) return error;
  for (const CParsePartHandle& childRef : content.children) {
    CParsePart& child = *childRef.Get();
    if (child.type == PartLiteral) {
      // Both escapes contain '#', so a literal without one is appended directly, without the copy
      // UnescapeDelimiters makes.
      if (child.value.find(L'#') == std::wstring::npos) output += child.value;
      else output += UnescapeDelimiters(child.value);
    } else if (child.type == PartCall) {
      error = EvaluateCall(child, context, output);
      if (error.IsNotEmpty()) break;
    }
  }
  context.LeaveFunction();
  return error;
}

CErrorText EvaluateArgument(const CFunction& function, const CParsePart* argument,
                            std::wstring_view displayName, CProcessingContext& context,
                            std::wstring& result, bool allowFlag) {
  CErrorText error;
  // Cleared first, so that an allowed flag gives the empty text and not what the caller's string
  // held before.
  result.clear();
  if (CheckGivenAndValued(function, argument, displayName, allowFlag, error)) return error;
  switch (argument->type) {
    case PartQuoted: result = argument->value; break;
    case PartQualifier: {
      CParam* found = nullptr;
      error = FindQualifiedParam(function, *argument, context, found);
      if (found) result = found->GetValue();
      break;
    }
    case PartContent: error = EvaluateContent(*argument, context, result); break;
  }
  return error;
}

CErrorText AppendArgumentText(const CFunction& function, const CParsePart* argument,
                              std::wstring_view displayName, CProcessingContext& context,
                              std::wstring& output) {
  if (!argument || argument->type != PartContent) {
    // EvaluateArgument clears its result, so it gets a text of its own; given output, it would
    // wipe what earlier loop passes wrote.
    std::wstring text;
    CErrorText error = EvaluateArgument(function, argument, displayName, context, text, false);
    output += text;
    return error;
  }
  return AppendContent(*argument, context, output);
}

CErrorText FindArgumentParam(const CFunction& function, const CParsePart* argument,
                             std::wstring_view displayName, CProcessingContext& context,
                             const CParam*& found) {
  found = nullptr;
  CErrorText error;
  if (CheckGivenAndValued(function, argument, displayName, false, error)) return error;
  // A separate pointer, because the lookup's CParam*& cannot bind to the caller's pointer to
  // const.
  CParam* param = nullptr;
  error = FindQualifiedParam(function, *argument, context, param);
  found = param;
  return error;
}

CErrorText EvaluateParamPathArgument(const CFunction& function, CProcessingContext& context,
                                     const CParsePart* argument, const wchar_t* displayName,
                                     bool required, std::wstring& text, CParamPath& path) {
  CErrorText error;
  // Text and path keep their old contents here, so callers give them their starting values.
  if (!argument && !required) return error;
  error = EvaluateArgument(function, argument, displayName, context, text, false);
  if (!error.IsNotEmpty() && argument)
    error = ParseQualifier(text, argument->position, displayName, path);
  return error;
}

CErrorText EvaluatePathArgument(const CFunction& function, CProcessingContext& context,
                                const CParsePart* argument, const wchar_t* displayName,
                                CPathArgument& evaluated) {
  evaluated.path.clear();
  CParam* kept = nullptr;
  if (argument && argument->type == PartQuoted &&
      FindKeptParam(function, argument, context, kept)) {
    evaluated.text = argument->value;
    return CErrorText();
  }
  return EvaluateParamPathArgument(function, context, argument, displayName, true, evaluated.text,
                                   evaluated.path);
}

CParam* FindPathArgumentParam(const CFunction& function, CProcessingContext& context,
                              const CParsePart* argument, CPathArgument& evaluated) {
  const bool quoted = argument->type == PartQuoted;
  CParam* found = nullptr;
  if (quoted && FindKeptParam(function, argument, context, found)) return found;
  // A quoted text parsed without error when its lookup was kept, and parses the same now.
  if (evaluated.path.empty() &&
      ParseQualifier(evaluated.text, argument->position, argument->name, evaluated.path)
          .IsNotEmpty())
    return nullptr;
  context.GetParams().Find(evaluated.path, found, false);
  if (quoted && found) KeepParam(function, argument, context, found);
  return found;
}

CErrorText FindParamOfPathArgument(const CFunction& function, CProcessingContext& context,
                                   const CParsePart* argument, const wchar_t* displayName,
                                   CPathArgument& evaluated, CParam*& found) {
  found = nullptr;
  CErrorText error = EvaluatePathArgument(function, context, argument, displayName, evaluated);
  if (!error.IsNotEmpty()) found = FindPathArgumentParam(function, context, argument, evaluated);
  return error;
}

CErrorText EvaluateArgumentToParam(const CFunction& function, const CParsePart* argument,
                                   std::wstring_view displayName, CProcessingContext& context,
                                   CParam& target, bool allowFlag) {
  CErrorText error;
  target.Clear();
  if (CheckGivenAndValued(function, argument, displayName, allowFlag, error)) return error;
  switch (argument->type) {
    case PartQuoted: target.SetValue(argument->value); break;
    case PartQualifier: {
      CParam* found = nullptr;
      error = FindQualifiedParam(function, *argument, context, found);
      if (found) target.CopyFrom(*found);
      break;
    }
    case PartContent: {
      std::wstring text;
      error = EvaluateContent(*argument, context, text);
      // The text is gathered apart and set only on success, so target does not receive part of a
      // content that failed halfway.
      if (!error.IsNotEmpty()) target.SetValue(text);
      break;
    }
  }
  return error;
}

CErrorText EvaluateFunctionNameArgument(const CFunction& function, const CParsePart* argument,
                                        std::wstring_view displayName, CProcessingContext& context,
                                        FunctionName& name) {
  std::wstring text;
  CErrorText error = EvaluateArgument(function, argument, displayName, context, text, false);
  if (!error.IsNotEmpty()) error = CUserFunctions::CheckName(text, argument->position, name);
  return error;
}

}  // namespace NQuorvel
