// Runs every template fixture (*.qtest under fixtures/); the format is in fixtures/README.md.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "foundation/CurDirChanger.h"
#include "foundation/TextEncoding.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/FixtureFile.h"

using namespace NQuorvel;

namespace {

typedef NQuorvelFixtures::CFixtureSection Section;
using NQuorvelFixtures::FixtureLines;
using NQuorvelFixtures::ParseFixture;
using NQuorvelFixtures::UnescapeFixture;

// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  ReadTestFileBytes(path, bytes);
  return bytes;
}

using NQuorvelFixtures::FixtureFromUtf8;

// The bytes of a file section in its encoding.
std::string EncodeFileBody(const Section& s) { return NQuorvelFixtures::FixtureFileBytes(s.body, s.option); }

CParam* FindParam(CProcessingContext& context, const std::wstring& qualifier, bool create) {
  CParamPath path;
  if (ParseQualifier(qualifier, SourcePosition(), L"fixture", path).IsNotEmpty()) return NULL;
  CParam* param = NULL;
  context.GetParams().Find(path, param, create);
  return param;
}

std::vector<std::wstring> FindFixtures(const std::wstring& folder) { return FilesBelow(folder, L".qtest"); }

std::string Narrow(const std::wstring& text) { return NQuorvelFixtures::FixtureToCodePage(text, CP_UTF8); }

// Visible form of a text in failure messages: control characters escaped.
std::string Show(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') out += L"\\r";
    else if (c == L'\n') out += L"\\n\n";
    else if (c == L'\t') out += L"\\t";
    else out += c;
  }
  return Narrow(out);
}

void RunFixture(const std::wstring& file) {
  std::vector<Section> sections = ParseFixture(FixtureFromUtf8(ReadBytes(file)));
  ASSERT_EQ(Narrow(NQuorvelFixtures::FixtureProblem(sections)), "");
  const Section* tmpl = NULL;
  const Section* output = NULL;
  const Section* error = NULL;
  for (const Section& s : sections) {
    if (s.name == L"template") tmpl = &s;
    else if (s.name == L"output") output = &s;
    else if (s.name == L"error") error = &s;
  }
  ASSERT_TRUE(tmpl && (output != NULL) != (error != NULL));

  TempFolder temp(L"quorvel-fixture");
  const std::wstring& folder = temp.Path();
  {
    CCurDirChanger changer(folder);
    CProcessingContext context;
    for (const Section& s : sections) {
      if (s.name == L"file") {
        ASSERT_TRUE(WriteTestFile(folder + L"\\" + s.arg, EncodeFileBody(s))) << Narrow(s.arg);
      } else if (s.name == L"params") {
        for (const std::wstring& line : FixtureLines(s.body)) {
          if (line.empty()) continue;
          size_t eq = line.find(L'=');
          ASSERT_NE(eq, std::wstring::npos) << Narrow(line);
          CParam* p = FindParam(context, line.substr(0, eq), true);
          ASSERT_TRUE(p) << "bad qualifier " << Narrow(line);
          p->SetValue(UnescapeFixture(line.substr(eq + 1)));
        }
      }
    }

    std::wstring result;
    CStringContentSource source(tmpl->body);
    CStringContentDest dest(&result);
    CErrorText outcome = context.ProcessTemplate(source, dest, false);
    if (output) {
      EXPECT_FALSE(outcome.IsNotEmpty()) << "error:\n" << Show(outcome.GetErrorText());
      EXPECT_EQ(Show(result), Show(output->body));
    } else {
      std::wstring expected;
      std::vector<std::wstring> lines = FixtureLines(error->body);
      for (size_t i = 0; i < lines.size(); ++i) expected += (i ? L"\r\n" : L"") + lines[i];
      EXPECT_EQ(Show(outcome.GetErrorText()), Show(expected));
    }

    for (const Section& s : sections) {
      if (s.name == L"expect-params") {
        for (const std::wstring& line : FixtureLines(s.body)) {
          if (line.empty()) continue;
          if (line[0] == L'!') {
            EXPECT_EQ(FindParam(context, line.substr(1), false), nullptr) << "exists: " << Narrow(line);
            continue;
          }
          size_t eq = line.find(L'=');
          ASSERT_NE(eq, std::wstring::npos) << Narrow(line);
          CParam* p = FindParam(context, line.substr(0, eq), false);
          if (!p) {
            ADD_FAILURE() << "missing parameter " << Narrow(line.substr(0, eq));
            continue;
          }
          EXPECT_EQ(Show(p->GetValue()), Show(UnescapeFixture(line.substr(eq + 1)))) << Narrow(line.substr(0, eq));
        }
      } else if (s.name == L"expect-file") {
        std::string actual = ReadBytes(folder + L"\\" + s.arg);
        std::string expected = EncodeFileBody(s);
        EXPECT_EQ(actual, expected) << "file " << Narrow(s.arg);
      }
    }
  }
}

std::wstring FixtureFolder() { return std::wstring(QUORVEL_TEST_DIR) + L"\\fixtures"; }

// Each fixture file is a test of its own, named after its path below the fixtures folder
// ("flowfunctions\\condition-flag.qtest" is "Fixtures/TemplateFixture.Runs/flowfunctions_condition_flag").
class TemplateFixture : public testing::TestWithParam<std::wstring> {};

TEST_P(TemplateFixture, Runs) {
  SCOPED_TRACE(Narrow(GetParam().substr(wcslen(QUORVEL_TEST_DIR) + 1)));
  RunFixture(GetParam());
}

std::string FixtureTestName(const testing::TestParamInfo<std::wstring>& info) {
  std::wstring relative = info.param.substr(FixtureFolder().size() + 1);
  relative.resize(relative.size() - 6);  // ".qtest"
  std::string name;
  for (wchar_t c : relative) name += (c < 0x80 && iswalnum(c)) ? char(c) : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TemplateFixture, testing::ValuesIn(FindFixtures(FixtureFolder())),
                         FixtureTestName);

TEST(Fixtures, FolderHoldsFixtures) { EXPECT_FALSE(FindFixtures(FixtureFolder()).empty()); }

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
      {L"=== template escpaed\nx\n=== output\nx\n", L"unknown argument \"escpaed\" of \"template\""},
      {L"=== template\nx\n=== output escaped more\nx\n", L"unknown argument \"more\" of \"output\""},
      {L"=== template\nx\n=== output\nx\n=== file a.txt utf-8\nx\n", L"unknown encoding \"utf-8\""},
      {L"=== template\nx\n=== output\nx\n=== expect-file a.txt utf16\nx\n", L"unknown encoding \"utf16\""},
      {L"=== template\nx\n=== output\nx\n=== file a.txt ansi extra\nx\n",
       L"unknown argument \"extra\" of \"file\""},
      {L"=== template\nx\n=== output\nx\n=== file\nx\n", L"no file name for \"file\""},
      {L"=== template\nx\n=== output\nx\n=== output\ny\n", L"a second output section"},
      {L"=== template\nx\n=== error\n- a\n=== error\n- b\n", L"a second error section"},
      {L"=== template\nx\n=== template\ny\n=== output\nx\n", L"a second template section"},
      {L"=== output\nx\n", L"no template section"},
      {L"=== template\nx\n", L"exactly one of output and error"},
      {L"=== template\nx\n=== output\nx\n=== error\n- e\n", L"exactly one of output and error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(Narrow(NQuorvelFixtures::FixtureProblem(ParseFixture(c.text))), Narrow(c.problem));
  }
}

}  // namespace
