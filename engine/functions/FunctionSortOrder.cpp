/*
 * Evaluates the orderby text and maps it through a keyword table to a sort order and a direction.
 * A derived function offers its arguments to SetOrderArgument while they are being assigned, and
 * calls GetSortOrder during execution with its defaults already in the two outs.
 */
#include "engine/functions/FunctionSortOrder.h"

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"
#include "foundation/Text.h"

namespace NQuorvel {

void AddUnknownOptionError(CErrorText& error, const std::wstring& option,
                           const CParsePart& argument) {
  CText message(40124, L"");
  message.ReplaceMany({{L"[OPT]", option}, {L"[ARG]", argument.name}});
  FormatError(error, message.GetString(), argument.position);
}

CErrorText CFunctionSortOrder::GetSortOrder(CProcessingContext& context, ESortOrder& order,
                                            bool& descending) const {
  static const struct {
    const wchar_t* keyword;
    ESortOrder order;
    bool descending;
  } kKeywords[] = {{L"nameasc", SortOrderName, false},     {L"numberasc", SortOrderNumber, false},
                   {L"valueasc", SortOrderValue, false},   {L"namedesc", SortOrderName, true},
                   {L"numberdesc", SortOrderNumber, true}, {L"valuedesc", SortOrderValue, true}};
  CErrorText error;
  if (!m_pOrderBy) return error;
  std::wstring text;
  error = EvaluateArgument(*this, m_pOrderBy, L"OrderBy", context, text, false);
  if (error.IsNotEmpty()) return error;
  for (const auto& k : kKeywords) {
    // Case is ignored, so NameDesc gives SortOrderName with descending true. Both outs are written
    // only on a match; after an error they still hold the caller's values.
    if (EqualsNoCase(text, k.keyword)) {
      order = k.order;
      descending = k.descending;
      return error;
    }
  }
  // An empty text matches no keyword and ends here too, unlike an orderby that was never written.
  AddUnknownOptionError(error, text, *m_pOrderBy);
  return error;
}

}  // namespace NQuorvel
