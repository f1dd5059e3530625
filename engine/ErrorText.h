// The engine's error convention: every operation returns a CErrorText, empty on success,
// otherwise error lines joined by CR LF with the innermost cause first.
#pragma once

#include <cstdint>
#include <string>

namespace NQuorvel {

class CErrorText {
public:
  CErrorText() {}
  explicit CErrorText(const std::wstring& text) : m_Text(text) {}
  bool IsNotEmpty() const { return !m_Text.empty(); }
  const std::wstring& GetErrorText() const { return m_Text; }
  std::wstring& GetErrorText() { return m_Text; }

private:
  std::wstring m_Text;
};

// Where something stands in a template; line and column count from 1, 0 where unknown.
struct SourcePosition {
  SourcePosition() : offset(0), line(0), column(0) {}
  SourcePosition(uint32_t o, int32_t l, int32_t c, const std::wstring& ctx = std::wstring())
      : offset(o), line(l), column(c), context(ctx) {}
  uint32_t offset;
  int32_t line;
  int32_t column;
  std::wstring context;  // names the template's source, e.g. a file "..."
};

// Appends one line of message 40114 "- [ERROR] at line [LINE], column [COLUMN], [CONTEXT]",
// after CR LF unless the error text is empty.
void FormatError(CErrorText& error, const std::wstring& message, const SourcePosition& position);
// Appends CR LF, "- " and the text, also to an empty error text.
void AppendErrorLine(CErrorText& error, const std::wstring& text);

}  // namespace NQuorvel
