#include "engine/functions/FunctionWriteParamTree.h"

#include <vector>

#include "engine/Evaluator.h"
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
  struct Frame {
    const CParam* param;
    int32_t next;  // the place of the next sub-parameter to write
  };
  AppendLine(param, 0, output);
  std::vector<Frame> stack(1, Frame{&param, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.param->GetChildCount()) {
      stack.pop_back();
      continue;
    }
    const CParam* child = top.param->GetChildAt(top.next++);
    output += L"\r\n";
    AppendLine(*child, stack.size(), output);
    stack.push_back(Frame{child, 0});
  }
}

}  // namespace

int CFunctionWriteParamTree::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"param") return AssignArgument(m_pParam, part);
  return kArgUnknown;
}

CErrorText CFunctionWriteParamTree::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  std::wstring qualifier;
  CParamPath path;
  CErrorText error =
      EvaluateParamPathArgument(*this, context, m_pParam, L"Param", true, qualifier, path);
  if (error.IsNotEmpty()) return error;
  if (const CParam* param = LookUpParam(context, path)) WriteTree(*param, output);
  else output = qualifier + L" not set";
  return error;
}

}  // namespace NQuorvel
