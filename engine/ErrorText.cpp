#include "engine/ErrorText.h"

#include "foundation/Text.h"

namespace NQuorvel {

void FormatError(CErrorText& error, const std::wstring& message, const SourcePosition& position) {
  CText line(40114, L"");
  // One scan, so a message that itself holds "[LINE]" or "[CONTEXT]" is kept as it is.
  line.ReplaceMany({{L"[ERROR]", message},
                    {L"[LINE]", std::to_wstring(position.line)},
                    {L"[COLUMN]", std::to_wstring(position.column)},
                    {L"[CONTEXT]", position.context.Get()}});
  std::wstring& text = error.GetErrorText();
  if (!text.empty()) text += L"\r\n";
  text += line.GetString();
}

const std::wstring& CErrorText::NoText() {
  static const std::wstring empty;
  return empty;
}

const std::wstring& CSharedText::Empty() {
  static const std::wstring empty;
  return empty;
}

void AppendErrorLine(CErrorText& error, const std::wstring& text) {
  std::wstring& out = error.GetErrorText();
  out += L"\r\n- ";
  out += text;
}

}  // namespace NQuorvel
