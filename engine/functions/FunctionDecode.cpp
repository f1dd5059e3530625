#include "engine/functions/FunctionDecode.h"

#include "engine/Evaluator.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/codecs/Formats.h"
#include "engine/functions/FunctionSortOrder.h"

namespace NQuorvel {

int CFunctionDecode::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"what") return AssignArgument(m_pWhat, part);
  if (lcName == L"from") return AssignArgument(m_pFrom, part);
  if (lcName == L"to") return AssignArgument(m_pTo, part);
  return kArgUnknown;
}

CErrorText CFunctionDecode::Execute(CProcessingContext& context, std::wstring& output) {
  std::wstring keyword;
  CErrorText error = EvaluateArgument(*this, m_pFrom, L"From", context, keyword, false);
  if (error.IsNotEmpty()) return error;
  // A tree format reads a qualifier's value where it is (a 10 MB text is not copied), when
  // nothing can change it before the decoding ends: "to" is a quoted text, and the target
  // found is neither the parameter, nor inside it, nor holds it.
  std::wstring text;
  const CParam* lent = nullptr;
  if (m_pWhat && m_pWhat->type == PartQualifier && m_pTo && m_pTo->type == PartQuoted)
    error = FindArgumentParam(*this, m_pWhat, L"What", context, lent);
  else error = EvaluateArgument(*this, m_pWhat, L"What", context, text, false);
  if (error.IsNotEmpty()) return error;

  // The target is found after the last argument was evaluated, and cleared before the
  // keyword is looked at, so it is cleared also when the keyword is unknown.
  CParam* target = nullptr;
  if (m_pTo) {
    std::wstring qualifier;
    CParamPath path;
    error = EvaluateParamPathArgument(*this, context, m_pTo, L"To", true, qualifier, path);
    if (error.IsNotEmpty()) return error;
    context.GetParams().Find(path, target, true);
    if (lent && target && lent->OverlapsWith(*target)) {  // clearing the target would change it
      text = lent->GetValue();
      lent = nullptr;
    }
    if (target) target->Clear();
  }

  const CFormat* format = FindDecodeFormat(keyword);
  if (!format) {
    AddUnknownOptionError(error, keyword, *m_pFrom);
    return error;
  }
  if (lent && !format->isTree) {
    text = lent->GetValue();
    lent = nullptr;
  }
  if (!format->isTree) {
    if (format->decodeText) format->decodeText(text);
    if (m_pTo) {
      if (target) target->SetValue(text);
    } else {
      output.swap(text);
    }
    return error;
  }
  if (!m_pTo) {
    std::wstring none;
    return EvaluateArgument(*this, m_pTo, L"To", context, none, false);  // 40098 for "To"
  }
  if (target) error = format->decodeTree(*target, lent ? lent->GetValue() : text);
  return error;
}

}  // namespace NQuorvel
