// Hostile argument texts: the splitter ends on every text in one pass, drops nothing but
// the blanks and quotes its rules take away, and never yields an empty item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CmdLine.h"
#include "tests/common/TestText.h"

namespace {

// Takes the text as arguments alone: the first word is an item like the others, not a program
// name.
std::vector<std::wstring> Split(const std::wstring& text) {
  CCmdLine line;
  line.SetCommandLine(text);
  std::vector<std::wstring> items;
  for (const CCmdLineItem& item : line.GetItems()) items.push_back(item.GetText());
  return items;
}

// Backslashes count in pairs only before a quote. A million give 500,000 and leave the quote to
// open an item, so the blank in "a b" is kept. One more makes the quote a plain character, and the
// blank then splits. Without a quote after them, 1000 stay 1000.
TEST(CmdLineHostile, ItemsOfHostileTexts) {
  const std::wstring big(10 * 1024 * 1024, L'x');
  std::wstring odd = L"a";
  odd += wchar_t(0);
  odd += wchar_t(0xD800);
  odd += L"b";
  odd += wchar_t(0xDFFF);
  struct Case {
    const char* name;
    std::wstring text;
    std::vector<std::wstring> items;
  } cases[] = {
      {"10 MB item", big, {big}},
      {"10 MB quoted item, never closed", L"/set \"" + big, {L"/set", big}},
      {"only blanks", Repeat(L" \t", 100000), {}},
      {"only quotes", std::wstring(100001, L'"'), {}},
      {"a million backslashes before a quote",
       std::wstring(1000000, L'\\') + L"\"a b\"",
       {std::wstring(500000, L'\\') + L"a b"}},
      {"an odd number of them",
       std::wstring(1000001, L'\\') + L"\"a b",
       {std::wstring(500000, L'\\') + L"\"a", L"b"}},
      {"backslashes at the end",
       L"a " + std::wstring(1000, L'\\'),
       {L"a", std::wstring(1000, L'\\')}},
      {"NUL and lone surrogates are characters", odd + L" " + odd, {odd, odd}},
      {"100,000 items", Repeat(L"/x ", 100000), std::vector<std::wstring>(100000, L"/x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> items = Split(c.text);
    EXPECT_EQ(items.size(), c.items.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(items == c.items);
  }
}

// Here the text starts with the program name, which is dropped. A quoted name that never closes
// swallows the rest, while text right behind a closing quote counts as arguments even without a
// blank between.
TEST(CmdLineHostile, ArgumentTextsOfHostileCommandLines) {
  const std::wstring big(10 * 1024 * 1024, L'x');
  EXPECT_EQ(CCmdLine::GetArgumentsText((L"\"" + big).c_str()), L"");  // never closed
  EXPECT_EQ(CCmdLine::GetArgumentsText((L"\"" + Repeat(L"\"\"", 100000)).c_str()), L"");
  EXPECT_EQ(CCmdLine::GetArgumentsText((L"p" + Repeat(L" ", 100000) + big).c_str()), big);
  EXPECT_EQ(CCmdLine::GetArgumentsText((L"\"p\"" + big).c_str()), big);
}

}  // namespace
