// The interpreter of parsed templates, and the three evaluators through which built-in
// functions read their arguments as a text, a parameter path or a parameter copy.
#pragma once

#include <string>
#include <string_view>

#include "engine/ErrorText.h"
#include "engine/ParamPath.h"
#include "engine/ParsePart.h"
#include "engine/UserFunctions.h"

namespace NQuorvel {

class CFunction;
class CParam;
class CProcessingContext;

// Evaluates a root or content-value part: its literal texts and the outputs of its calls,
// in order. Counts against the nesting limit.
CErrorText EvaluateContent(const CParsePart& content, CProcessingContext& context,
                           std::wstring& output);
// EvaluateContent appending to what output holds; after an error output holds part of the
// text, which callers drop with the error.
CErrorText AppendContent(const CParsePart& content, CProcessingContext& context,
                         std::wstring& output);

// The printed form of a literal: "<#<#" and "#>#>" stand for the delimiters.
std::wstring UnescapeDelimiters(const std::wstring& value);

// An argument as a text. argument is null when it was not given (40098 at the call); a
// flag is the empty text with allowFlag, else 40099.
CErrorText EvaluateArgument(const CFunction& function, const CParsePart* argument,
                            std::wstring_view displayName, CProcessingContext& context,
                            std::wstring& result, bool allowFlag);

// EvaluateArgument (no flag allowed) appending to output, for loop bodies: a content is
// evaluated straight into it, without a text per pass.
CErrorText AppendArgumentText(const CFunction& function, const CParsePart* argument,
                              std::wstring_view displayName, CProcessingContext& context,
                              std::wstring& output);

// For an argument that is a qualifier: the parameter it names, without a copy of its value;
// the errors are EvaluateArgument's.
CErrorText FindArgumentParam(const CFunction& function, const CParsePart* argument,
                             std::wstring_view displayName, CProcessingContext& context,
                             const CParam*& found);

// An argument whose value names a parameter: evaluated as a text, which is then parsed as a
// qualifier into path. An absent argument that is not required changes nothing.
CErrorText EvaluateParamPathArgument(const CFunction& function, CProcessingContext& context,
                                     const CParsePart* argument, const wchar_t* displayName,
                                     bool required, std::wstring& text, CParamPath& path);

// A required path argument whose parameter is looked up without creating anything, in two
// steps, so that what is evaluated between them counts (foreach's "orderby" may edit the
// tree). A quoted argument names the same path at every evaluation: what it found is kept
// with the function's object (CFoundParam) and serves while it stands.
struct CPathArgument {
  std::wstring text;  // the evaluated text
  CParamPath path;    // empty while a kept lookup made parsing needless
};
// Step one: the argument's text and path (EvaluateParamPathArgument), the path only where
// no kept lookup stands.
CErrorText EvaluatePathArgument(const CFunction& function, CProcessingContext& context,
                                const CParsePart* argument, const wchar_t* displayName,
                                CPathArgument& evaluated);
// Step two: the parameter of the path now; null when there is none.
CParam* FindPathArgumentParam(const CFunction& function, CProcessingContext& context,
                              const CParsePart* argument, CPathArgument& evaluated);
// Both steps at once.
CErrorText FindParamOfPathArgument(const CFunction& function, CProcessingContext& context,
                                   const CParsePart* argument, const wchar_t* displayName,
                                   CPathArgument& evaluated, CParam*& found);

// An argument into a parameter: a bare qualifier gives a copy of the parameter it names
// with its whole subtree; other values give a parameter with that value alone.
CErrorText EvaluateArgumentToParam(const CFunction& function, const CParsePart* argument,
                                   std::wstring_view displayName, CProcessingContext& context,
                                   CParam& target, bool allowFlag);

// An argument whose text names a user function: evaluated as a text, then checked (40111 at
// the argument when it is not a valid name).
CErrorText EvaluateFunctionNameArgument(const CFunction& function, const CParsePart* argument,
                                        std::wstring_view displayName, CProcessingContext& context,
                                        FunctionName& name);

}  // namespace NQuorvel
