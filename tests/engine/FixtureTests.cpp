// Runs every template fixture (*.qtest under fixtures/), each as a test case of its own; the
// format is in fixtures/README.md.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/FixtureRunner.h"

namespace {

using namespace NQuorvelFixtures;

// Turns each fixture path found below this folder into a test case, then reads the file, decodes
// it as UTF-8, splits it into sections, checks them and runs them. The check has to come before
// the run, because the runner passes over section names it does not know. The folder path is also
// the prefix cut off to form test names. A table of small fixture texts tests the check itself,
// without files.
std::wstring FixtureFolder() { return std::wstring(QUORVEL_TEST_DIR) + L"\\fixtures"; }

std::vector<std::wstring> FindFixtures() { return FilesBelow(FixtureFolder(), L".qtest"); }

// Each fixture file is a test of its own, named after its path below the fixtures folder
// ("flowfunctions\\condition-flag.qtest" is "Fixtures/TemplateFixture.Runs/flowfunctions_condition_flag").
class TemplateFixture : public testing::TestWithParam<std::wstring> {};

TEST_P(TemplateFixture, Runs) {
  // The assertions sit in the shared runner, so only this trace tells which fixture failed; the +
  // 1 skips the backslash, giving "fixtures\flowfunctions\condition-flag.qtest".
  SCOPED_TRACE(Narrow(GetParam().substr(wcslen(QUORVEL_TEST_DIR) + 1)));
  std::vector<Section> sections = ParseFixture(FixtureFromUtf8(ReadBytes(GetParam())));
  // Stops here on a problem: a misspelt "expect-file" would otherwise be ignored by the runner and
  // its expectation never compared.
  ASSERT_EQ(Narrow(FixtureProblem(sections)), "");
  RunFixtureSections(sections);
}

// Names must be unique or GoogleTest aborts while registering: "a-b.qtest" and "a_b.qtest" in one
// folder would both become "a_b".
std::string FixtureTestName(const testing::TestParamInfo<std::wstring>& info) {
  return TestNameOfPath(info.param.substr(FixtureFolder().size() + 1), L".qtest");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TemplateFixture, testing::ValuesIn(FindFixtures()),
                         FixtureTestName);

// An empty list registers no fixture tests and fails nothing by itself, so a wrong folder would go
// unnoticed without this test.
TEST(Fixtures, FolderHoldsFixtures) { EXPECT_FALSE(FindFixtures().empty()); }

// The runner rejects what the fixture format does not define, each text with its reason.
TEST(Fixtures, MalformedFixturesAreRejected) {
  struct Case {
    const wchar_t* text;
    const wchar_t* problem;
  } cases[] = {
      {L"=== template\nx\n=== output\nx\n", L""},
      {L"a comment\n=== template escaped\nx\n=== params\na=1\n=== params\nb=2\n=== error\n- e\n"
       L"=== expect-params\na=1\n=== file a.txt utf16lebom\nx\n=== expect-file b.txt escaped\n\n",
       L""},
      {L"=== template\nx\n=== outptu\nx\n", L"unknown section \"outptu\""},
      {L"=== template\nx\n===  \nx\n=== output\n", L"unknown section \"\""},
      {L"=== template escpaed\nx\n=== output\nx\n",
       L"unknown argument \"escpaed\" of \"template\""},
      {L"=== template\nx\n=== output escaped more\nx\n",
       L"unknown argument \"more\" of \"output\""},
      {L"=== template\nx\n=== output\nx\n=== file a.txt utf-8\nx\n", L"unknown encoding \"utf-8\""},
      {L"=== template\nx\n=== output\nx\n=== expect-file a.txt utf16\nx\n",
       L"unknown encoding \"utf16\""},
      {L"=== template\nx\n=== output\nx\n=== file a.txt ansi extra\nx\n",
       L"unknown argument \"extra\" of \"file\""},
      {L"=== template\nx\n=== output\nx\n=== file\nx\n", L"no file name for \"file\""},
      {L"=== template\nx\n=== output\nx\n=== codepage 932 1251\n", L""},
      {L"=== template\nx\n=== output\nx\n=== codepage\n", L"no code page for \"codepage\""},
      {L"=== template\nx\n=== output\nx\n=== codepage cp932\n",
       L"unknown argument \"cp932\" of \"codepage\""},
      {L"=== template\nx\n=== output\nx\n=== output\ny\n", L"a second output section"},
      {L"=== template\nx\n=== error\n- a\n=== error\n- b\n", L"a second error section"},
      {L"=== template\nx\n=== template\ny\n=== output\nx\n", L"a second template section"},
      {L"=== output\nx\n", L"no template section"},
      {L"=== template\nx\n", L"exactly one of output and error"},
      {L"=== template\nx\n=== output\nx\n=== error\n- e\n", L"exactly one of output and error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(Narrow(FixtureProblem(ParseFixture(c.text))), Narrow(c.problem));
  }
}

}  // namespace

namespace {

// The test texts' one unescaper in each of its kinds: what each escape gives, and what a
// backslash before anything else, a short hexadecimal escape and a final backslash give.
TEST(Fixtures, EscapesOfEachKindOfTestText) {
  struct Case {
    const CEscapes* escapes;
    const wchar_t* text;
    std::wstring expected;
  } cases[] = {
      {&kFixtureEscapes, L"a\\r\\n\\t\\\\b\\u00e9\\u20AC", L"a\r\n\t\\b\u00e9\u20ac"},
      {&kFixtureEscapes, L"\\s\\{\\x41\\u12\\q{DIR}\\", L"\\s\\{\\x41\\u12\\q{DIR}\\"},
      {&kEndToEndEscapes, L"a\\sb\\{DIR}{DIR}\\x41\\u00e9\\\\{DIR}",
       L"a b{DIR}C:\\runA\u00e9\\C:\\run"},
      {&kEndToEndEscapes, L"\\q\\x4\\u12\\n\\", L"qx4u12\n\\"},
      {&kCppLiteralEscapes, L"\\\"\\0\\x41\\x20ACz\\x7g\\u00e9\\'",
       std::wstring(L"\"\0A\u20acz\u0007g\u00e9'", 9)},
      {&kCppLiteralEscapes, L"\\s{DIR}\\t\\x", L"s{DIR}\tx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(Show(UnescapeTestText(c.text, *c.escapes)), Show(c.expected));
  }
}

}  // namespace
