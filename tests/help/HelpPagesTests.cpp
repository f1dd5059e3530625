// The help pages against the engine: every worked example of every page below help/ is run as
// a template fixture (one test case per example, found when the tests start, so pages added
// later are run without a change here), and every built-in function and format keyword of
// the program's own tables has its section anchor in the pages.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/FunctionFactory.h"
#include "engine/codecs/Formats.h"
#include "tests/engine/FixtureRunner.h"
#include "tests/help/HelpExamples.h"

using namespace NQuorvelFixtures;
using NQuorvelHelp::CHelpExample;

namespace {

std::wstring HelpFolder() { return std::wstring(QUORVEL_TEST_DIR) + L"\\..\\..\\help"; }

struct CHelpPage {
  std::wstring name;  // below the help folder, with "/"
  std::wstring text;
};

std::vector<CHelpPage> ReadPages() {
  std::vector<CHelpPage> pages;
  std::wstring folder = HelpFolder();
  for (const std::wstring& path : FilesBelow(folder, L".html")) {
    CHelpPage page;
    page.name = path.substr(folder.size() + 1);
    for (wchar_t& c : page.name)
      if (c == L'\\') c = L'/';
    page.text = FixtureFromUtf8(ReadBytes(path));
    pages.push_back(page);
  }
  return pages;
}

std::vector<CHelpExample> AllExamples() {
  std::vector<CHelpExample> all;
  for (const CHelpPage& page : ReadPages()) {
    std::vector<CHelpExample> examples = NQuorvelHelp::FindExamples(page.name, page.text);
    all.insert(all.end(), examples.begin(), examples.end());
  }
  return all;
}

// "guide/cookbook.html", example 2: guide_cookbook_2.
std::string ExampleName(const testing::TestParamInfo<CHelpExample>& info) {
  return TestNameOfPath(info.param.page, L".html") + "_" + std::to_string(info.param.number);
}

}  // namespace

namespace NQuorvelHelp {
// The name of an example in gtest's messages instead of its bytes.
void PrintTo(const CHelpExample& example, std::ostream* os) {
  *os << Narrow(example.page) << ", example " << example.number;
}
}  // namespace NQuorvelHelp

namespace {

class HelpExample : public testing::TestWithParam<CHelpExample> {};

TEST_P(HelpExample, GivesItsOutput) {
  const CHelpExample& example = GetParam();
  SCOPED_TRACE(Narrow(example.page) + ", example " + std::to_string(example.number));
  ASSERT_TRUE(example.problem.empty()) << Narrow(example.problem);
  RunFixtureSections(example.sections);
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpExample, testing::ValuesIn(AllExamples()), ExampleName);

TEST(HelpPages, AreFoundWithExamples) {
  std::vector<CHelpPage> pages = ReadPages();
  EXPECT_GE(pages.size(), 6u);
  EXPECT_FALSE(AllExamples().empty());
}

// The ids of elements in all pages.
std::set<std::wstring> AllIds() {
  std::set<std::wstring> ids;
  for (const CHelpPage& page : ReadPages()) {
    const std::wstring key = L" id=\"";
    for (size_t at = page.text.find(key); at != std::wstring::npos;
         at = page.text.find(key, at + 1)) {
      size_t from = at + key.size();
      size_t end = page.text.find(L'"', from);
      if (end != std::wstring::npos) ids.insert(page.text.substr(from, end - from));
    }
  }
  return ids;
}

// Every name of a program table (read through its accessor until null) has an element with
// the id prefix + name; the table has the expected size.
void ExpectSections(const wchar_t* (*nameAt)(size_t), const std::wstring& prefix, size_t expected) {
  std::set<std::wstring> ids = AllIds();
  size_t count = 0;
  for (; const wchar_t* name = nameAt(count); ++count)
    EXPECT_TRUE(ids.count(prefix + name)) << "no section id=\"" << Narrow(prefix + name) << "\"";
  EXPECT_EQ(count, expected);
}

TEST(HelpPages, DescribeEveryBuiltInFunction) {
  ExpectSections(NQuorvel::BuiltInFunctionName, L"fn-", 33);
}

TEST(HelpPages, DescribeEveryFormat) { ExpectSections(NQuorvel::FormatKeyword, L"fmt-", 14); }

// The extractor itself, on the markup rules that the pages rely on.
TEST(HelpExampleMarkup, ReadsSectionsAsTheConventionSays) {
  std::vector<CHelpExample> found = NQuorvelHelp::FindExamples(
      L"p.html",
      L"<p>x</p><div class=\"example\">\n<pre class=\"file\" "
      L"data-name=\"a.csv\">\nx,&quot;y&quot;\n</pre>\n"
      L"<pre class=\"params\">t=A\\tB</pre><pre class=\"template\">\n&lt;#use param:t#&gt; "
      L"&amp;&#35;&#x41;</pre>"
      L"<pre class=\"output\">A\tB &amp;A</pre></div>"
      L"<div class=\"example\"><pre class=\"template\">x</pre><pre "
      L"class=\"error\">a\\u0041</pre></div>");
  ASSERT_EQ(found.size(), 2u);
  ASSERT_TRUE(found[0].problem.empty());
  ASSERT_EQ(found[0].sections.size(), 4u);
  EXPECT_EQ(found[0].sections[0].arg, L"a.csv");
  EXPECT_EQ(found[0].sections[0].body, L"x,\"y\"\n");
  EXPECT_EQ(found[0].sections[1].body, L"t=A\\tB");  // params lines are unescaped by the runner
  EXPECT_EQ(found[0].sections[2].body, L"<#use param:t#> &#A");
  EXPECT_EQ(found[1].number, 2);
  EXPECT_EQ(found[1].sections[1].body, L"aA");
}

TEST(HelpExampleMarkup, RejectsWhatCannotBeRun) {
  const wchar_t* bad[] = {
      L"<div class=\"example\"><pre class=\"template\">x</pre></div>",  // no outcome
      L"<div class=\"example\"><pre class=\"template\">x</pre><pre class=\"output\">a</pre>"
      L"<pre class=\"error\">b</pre></div>",  // both outcomes
      L"<div class=\"example\"><pre class=\"template\"><b>x</b></pre><pre "
      L"class=\"output\">x</pre></div>",
      L"<div class=\"example\"><pre class=\"template\">&nbsp;</pre><pre "
      L"class=\"output\">x</pre></div>",
      L"<div class=\"example\"><pre class=\"file\">x</pre><pre class=\"template\">x</pre>"
      L"<pre class=\"output\">x</pre></div>",  // file without a name
      L"<div class=\"example\"><pre class=\"code\">x</pre><pre class=\"template\">x</pre>"
      L"<pre class=\"output\">x</pre></div>",
      L"<div class=\"example\"><pre class=\"template\">x</pre><pre class=\"output\">x</pre>",
  };
  for (const wchar_t* html : bad) {
    std::vector<CHelpExample> found = NQuorvelHelp::FindExamples(L"p.html", html);
    ASSERT_EQ(found.size(), 1u) << Narrow(html);
    EXPECT_FALSE(found[0].problem.empty()) << Narrow(html);
  }
}

}  // namespace
