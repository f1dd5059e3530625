#include "engine/functions/FunctionWriteParamTree.h"

#include "engine/Evaluator.h"
#include "engine/ParamWalk.h"
#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "engine/functions/FunctionParamLookup.h"

namespace NQuorvel {

namespace {

// One pass over the value: backslash doubled; CR, LF and TAB as \r, \n and \t (so CR LF
// becomes \r\n). Nothing else changes.
void AppendEscaped(const std::wstring& value, std::wstring& output) {
  for (wchar_t c : value) {
    switch (c) {
      case L'\\': output += L"\\\\"; break;
      case L'\r': output += L"\\r"; break;
      case L'\n': output += L"\\n"; break;
      case L'\t': output += L"\\t"; break;
      default: output += c;
    }
  }
}

// Two blanks per level, "#" and the 1-based position, /"name": and the escaped value.
void AppendLine(const CParam& param, size_t level, std::wstring& output) {
  output.append(2 * level, L' ');
  output += L'#';
  output += IntToText(param.GetIndex() + 1);
  output += L"/\"";
  output += param.GetName();
  output += L"\": ";
  AppendEscaped(param.GetValue(), output);
}

// The dump of a parameter and its subtree, depth first, lines joined by CR LF.
void WriteTree(const CParam& param, std::wstring& output) {
  AppendLine(param, 0, output);
  CParamWalk walk(param);
  while (const CParam* below = walk.Next()) {
    output += L"\r\n";
    AppendLine(*below, walk.Level(), output);
  }
}

}  // namespace

int CFunctionWriteParamTree::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  return kArgUnknown;
}

CErrorText CFunctionWriteParamTree::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CParamQualifier param;
  CErrorText error = EvaluateParamArgument(*this, context, m_pParam, param);
  if (error.IsNotEmpty()) return error;
  if (const CParam* found = LookUpParam(context, param.path)) WriteTree(*found, output);
  else output = param.text + L" not set";
  return error;
}

}  // namespace NQuorvel
