#include "app/CmdLine.h"

#include <string.h>

#include "foundation/CaseFold.h"

namespace {

CommandLineFunction g_pCommandLine = nullptr;  // nullptr: GetCommandLineW

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

void SetCommandLineFunction(CommandLineFunction function) { g_pCommandLine = function; }

CCmdLineItem::CCmdLineItem() : m_IsSwitch(false) {}

CCmdLineItem::CCmdLineItem(const std::wstring& text)
    : m_IsSwitch(!text.empty() && text[0] == L'/'), m_Text(text) {}

CCmdLineItem::~CCmdLineItem() {}

bool CCmdLineItem::IsSwitchNamed(const wchar_t* name) const {
  if (!m_IsSwitch || !name) return false;
  return EqualsFoldedAZ(m_Text.c_str(), m_Text.size(), name, wcslen(name));
}

CCmdLine::CCmdLine() : m_Failed(false) {}

CCmdLine::~CCmdLine() {}

void CCmdLine::SetCommandLine(const wchar_t* text) {
  m_Text = text ? text : L"";
  Parse();
}

void CCmdLine::SetCommandLine(const std::wstring& text) {
  m_Text = text;
  Parse();
}

// Quotes group blanks into an item and may stand anywhere in it. Backslashes are literal
// except before a quote: each pair gives one backslash, and an odd one makes the quote a
// character without touching the quoting. Empty items are dropped; an unclosed quote runs
// to the end of the text. CR and LF are ordinary characters.
void CCmdLine::Parse() {
  if (m_Text.empty()) return;
  std::wstring item;
  size_t backslashes = 0;
  bool inQuotes = false;
  const size_t n = m_Text.size();
  for (size_t i = 0; i <= n; ++i) {
    wchar_t c = i < n ? m_Text[i] : L'\0';
    if (i < n && c == L'\\') {
      ++backslashes;
      continue;
    }
    if (i < n && c == L'"') {
      item.append(backslashes / 2, L'\\');
      if (backslashes % 2 == 1) {
        item.push_back(L'"');
      } else {
        inQuotes = !inQuotes;
      }
      backslashes = 0;
      continue;
    }
    item.append(backslashes, L'\\');
    backslashes = 0;
    bool ends = i == n || (!inQuotes && (c == L' ' || c == L'\t'));
    if (!ends) {
      item.push_back(c);
      continue;
    }
    if (!item.empty()) AddArgument(item);
    item.clear();
  }
}

void CCmdLine::AddArgument(const std::wstring& text) { m_Items.push_back(CCmdLineItem(text)); }

bool CCmdLine::Process(ICmdLineProcessor* processor) {
  m_Failed = false;
  CCmdLineItemPos current = m_Items.begin();
  const CCmdLineItemPos end = m_Items.end();
  while (current != end && !m_Failed) {
    CCmdLineResult result = processor->ProcessSwitch(current, end);
    m_Failed = !result.ok;
    if (m_Failed) {
      m_Error = result.error;
      break;
    }
    // The position always moves on and never past the end, whatever the count claims.
    ptrdiff_t left = end - current;
    ptrdiff_t step = result.extraConsumed > 0 ? ptrdiff_t(result.extraConsumed) + 1 : 1;
    current += step < left ? step : left;
  }
  return !m_Failed;
}

std::wstring CCmdLine::GetArgumentsText() {
  return GetArgumentsText(g_pCommandLine ? g_pCommandLine() : GetCommandLineW());
}

// A quoted program name runs to the next quote that is not doubled; an unquoted one to the
// first blank. The blanks after the name are skipped, the rest is kept as it is.
std::wstring CCmdLine::GetArgumentsText(const wchar_t* commandLine) {
  if (!commandLine || !*commandLine) return std::wstring();
  const wchar_t* p = commandLine;
  if (*p == L'"') {
    ++p;
    for (;;) {
      while (*p && *p != L'"') ++p;
      if (!*p) return std::wstring();
      if (p[1] == L'"') {
        p += 2;
        continue;
      }
      ++p;
      break;
    }
  } else {
    while (*p && !IsBlank(*p)) ++p;
    if (!*p) return std::wstring();
    ++p;
  }
  while (IsBlank(*p)) ++p;
  return std::wstring(p);
}
