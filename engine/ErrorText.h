// The engine's error convention: every operation returns a CErrorText, empty on success,
// otherwise error lines joined by CR LF with the innermost cause first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/RefCounter.h"

namespace NQuorvel {

class CErrorText {
public:
  CErrorText() {}
  explicit CErrorText(const std::wstring& text) {
    if (!text.empty()) m_Text.reset(new std::wstring(text));
  }
  CErrorText(const CErrorText& other) {
    if (other.m_Text) m_Text.reset(new std::wstring(*other.m_Text));
  }
  CErrorText(CErrorText&& other) noexcept = default;
  CErrorText& operator=(const CErrorText& other) {
    if (this != &other) *this = CErrorText(other);
    return *this;
  }
  CErrorText& operator=(CErrorText&& other) noexcept = default;

  bool IsNotEmpty() const { return m_Text && !m_Text->empty(); }
  const std::wstring& GetErrorText() const { return m_Text ? *m_Text : NoText(); }
  std::wstring& GetErrorText() {
    if (!m_Text) m_Text.reset(new std::wstring);
    return *m_Text;
  }

private:
  static const std::wstring& NoText();
  // Null while empty: success, by far the most common result, is passed on and moved without
  // touching a text.
  std::unique_ptr<std::wstring> m_Text;
};

// An unchangeable text that its copies share: copying one costs a count, not an
// allocation. Every part of a template carries the same context text in its position, so
// it is one pointer, not a base class.
class CSharedText final {
public:
  CSharedText() {}
  CSharedText(const std::wstring& text)
      : m_Text(text.empty() ? Handle() : Handle(new std::wstring(text))) {}
  CSharedText(const wchar_t* text) : CSharedText(std::wstring(text)) {}

  const std::wstring& Get() const { return m_Text.HasValue() ? *m_Text.Get() : Empty(); }
  operator const std::wstring&() const { return Get(); }
  bool empty() const { return Get().empty(); }

  friend bool operator==(const CSharedText& a, const CSharedText& b) { return a.Get() == b.Get(); }
  friend bool operator==(const CSharedText& a, const std::wstring& b) { return a.Get() == b; }
  friend bool operator==(const CSharedText& a, const wchar_t* b) { return a.Get() == b; }
  friend bool operator!=(const CSharedText& a, const CSharedText& b) { return !(a == b); }
  friend bool operator!=(const CSharedText& a, const std::wstring& b) { return !(a == b); }
  friend bool operator!=(const CSharedText& a, const wchar_t* b) { return !(a == b); }

private:
  typedef CRefCounter<std::wstring*, &PtrDeleter<std::wstring*>> Handle;
  static const std::wstring& Empty();
  Handle m_Text;
};

// Where something stands in a template; line and column count from 1, 0 where unknown.
struct SourcePosition {
  SourcePosition() : offset(0), line(0), column(0) {}
  SourcePosition(uint32_t o, int32_t l, int32_t c, const CSharedText& ctx = CSharedText())
      : offset(o), line(l), column(c), context(ctx) {}
  uint32_t offset;
  int32_t line;
  int32_t column;
  CSharedText context;  // names the template's source, e.g. a file "..."; shared, not copied
};

// Appends one line of message 40114 "- [ERROR] at line [LINE], column [COLUMN], [CONTEXT]",
// after CR LF unless the error text is empty.
void FormatError(CErrorText& error, const std::wstring& message, const SourcePosition& position);
// Appends CR LF, "- " and the text, also to an empty error text.
void AppendErrorLine(CErrorText& error, const std::wstring& text);

}  // namespace NQuorvel
