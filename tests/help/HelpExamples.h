// The worked examples of the help pages: each <div class="example"> holds <pre> elements of the
// classes file (with data-name), params, template, output and error, which are the sections of
// a template fixture. The text of a <pre> is what lies between its opening tag and "</pre>",
// one line feed directly after the opening tag dropped, the entities &lt; &gt; &amp; &quot;
// &#39; &#NNN; and &#xHH; decoded; no tag may stand inside it.
#pragma once

#include <string>
#include <vector>

#include "tests/engine/FixtureFile.h"

namespace NQuorvelHelp {

struct CHelpExample {
  std::wstring page;  // the page's path below the help folder, with "/"
  int number = 0;     // counted from 1 within the page
  std::vector<NQuorvelFixtures::CFixtureSection> sections;
  std::wstring problem;  // why the example cannot be run; empty when it can
};

// The text with the allowed entities decoded; false at an entity it does not know.
inline bool DecodeEntities(const std::wstring& text, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      out += text[i];
      continue;
    }
    size_t end = text.find(L';', i);
    if (end == std::wstring::npos || end - i > 10) return false;
    std::wstring name = text.substr(i + 1, end - i - 1);
    if (name == L"lt") out += L'<';
    else if (name == L"gt") out += L'>';
    else if (name == L"amp") out += L'&';
    else if (name == L"quot") out += L'"';
    else if (name.size() > 1 && name[0] == L'#') {
      bool hex = name[1] == L'x' || name[1] == L'X';
      std::wstring digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      unsigned long code = 0;
      for (wchar_t c : digits) {
        int d = NQuorvelFixtures::FixtureHexValue(c);
        if (d < 0 || (!hex && d > 9)) return false;
        code = code * (hex ? 16 : 10) + unsigned(d);
        if (code > 0xFFFF) return false;
      }
      out += wchar_t(code);
    } else {
      return false;
    }
    i = end;
  }
  return true;
}

// The value of an attribute in the text of an opening tag, or empty.
inline std::wstring AttributeValue(const std::wstring& tag, const std::wstring& name) {
  std::wstring key = L" " + name + L"=\"";
  size_t at = tag.find(key);
  if (at == std::wstring::npos) return std::wstring();
  at += key.size();
  size_t end = tag.find(L'"', at);
  return end == std::wstring::npos ? std::wstring() : tag.substr(at, end - at);
}

// Whether the text holds the start of a tag: "<" followed by a letter, "/", "!" or "?".
inline bool HoldsTag(const std::wstring& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    wchar_t c = text[i + 1];
    if (text[i] == L'<' && ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'/' ||
                            c == L'!' || c == L'?'))
      return true;
  }
  return false;
}

// Reads one example's inner HTML into fixture sections, or says what is wrong with it.
inline void ReadExample(const std::wstring& html, CHelpExample& example) {
  size_t from = 0;
  for (;;) {
    size_t open = html.find(L"<pre", from);
    if (open == std::wstring::npos) break;
    size_t tagEnd = html.find(L'>', open);
    size_t close = tagEnd == std::wstring::npos ? tagEnd : html.find(L"</pre>", tagEnd);
    if (close == std::wstring::npos) {
      example.problem = L"a <pre> without its end";
      return;
    }
    std::wstring tag = html.substr(open, tagEnd - open);
    std::wstring raw = html.substr(tagEnd + 1, close - tagEnd - 1);
    from = close + 6;
    std::wstring kind = AttributeValue(tag, L"class");
    if (raw.compare(0, 1, L"\n") == 0) raw.erase(0, 1);
    NQuorvelFixtures::CFixtureSection section;
    if (HoldsTag(raw) || !DecodeEntities(raw, section.body)) {
      example.problem = L"a tag or an unknown entity inside <pre class=\"" + kind + L"\">";
      return;
    }
    if (kind == L"file") {
      section.arg = AttributeValue(tag, L"data-name");
      if (section.arg.empty()) {
        example.problem = L"a file without data-name";
        return;
      }
      section.words.push_back(section.arg);
    } else if (kind == L"error") {
      section.body = NQuorvelFixtures::UnescapeFixture(section.body);
    } else if (kind != L"params" && kind != L"template" && kind != L"output") {
      example.problem = L"a <pre> of an unknown class \"" + kind + L"\"";
      return;
    }
    section.name = kind;
    example.sections.push_back(section);
  }
  example.problem = NQuorvelFixtures::FixtureProblem(example.sections);
}

// Every example of a page's text, in page order.
inline std::vector<CHelpExample> FindExamples(const std::wstring& page, const std::wstring& text) {
  std::vector<CHelpExample> examples;
  const std::wstring start = L"<div class=\"example\">";
  size_t from = 0;
  for (;;) {
    size_t at = text.find(start, from);
    if (at == std::wstring::npos) return examples;
    CHelpExample example;
    example.page = page;
    example.number = int(examples.size()) + 1;
    size_t inner = at + start.size();
    size_t end = text.find(L"</div>", inner);
    if (end == std::wstring::npos) {
      example.problem = L"an example without its </div>";
      examples.push_back(example);
      return examples;
    }
    ReadExample(text.substr(inner, end - inner), example);
    examples.push_back(example);
    from = end + 6;
  }
}

}  // namespace NQuorvelHelp
