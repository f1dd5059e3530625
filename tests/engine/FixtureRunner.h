// Running template fixtures: the sections of a fixture (FixtureFile.h) processed from a string
// source to a string destination in a fresh processing context, with the current folder set
// to a fresh temporary folder holding the fixture's files. Shared by the fixture runner and
// the help's example runner, whose examples are fixtures written in HTML.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "foundation/CurDirChanger.h"
#include "tests/common/AnsiCodePage.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/FixtureFile.h"

namespace NQuorvelFixtures {

typedef CFixtureSection Section;

// A file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  FixtureReadFile(path, bytes);
  return bytes;
}

// The bytes of a file section in its encoding.
inline std::string EncodeFileBody(const Section& s) { return FixtureFileBytes(s.body, s.option); }

inline NQuorvel::CParam* FindParam(NQuorvel::CProcessingContext& context,
                                   const std::wstring& qualifier, bool create) {
  NQuorvel::CParamPath path;
  if (NQuorvel::ParseQualifier(qualifier, NQuorvel::SourcePosition(), L"fixture", path)
          .IsNotEmpty())
    return nullptr;
  NQuorvel::CParam* param = nullptr;
  context.GetParams().Find(path, param, create);
  return param;
}

// A test name made of a file's path below its folder: the suffix dropped, every unit but an
// ASCII letter or digit turned into "_".
inline std::string TestNameOfPath(std::wstring path, const std::wstring& suffix) {
  if (path.size() >= suffix.size() &&
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    path.resize(path.size() - suffix.size());
  std::string name;
  for (wchar_t c : path)
    name += ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
                ? char(c)
                : '_';
  return name;
}

inline std::string Narrow(const std::wstring& text) { return FixtureToCodePage(text, CP_UTF8); }

// Visible form of a text in failure messages: control characters escaped.
inline std::string Show(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') out += L"\\r";
    else if (c == L'\n') out += L"\\n\n";
    else if (c == L'\t') out += L"\\t";
    else out += c;
  }
  return Narrow(out);
}

// Runs one fixture given by its sections; every difference is a test failure.
inline void RunFixtureSections(const std::vector<Section>& sections) {
  using namespace NQuorvel;
  const Section* tmpl = nullptr;
  const Section* output = nullptr;
  const Section* error = nullptr;
  for (const Section& s : sections) {
    if (s.name == L"template") tmpl = &s;
    else if (s.name == L"output") output = &s;
    else if (s.name == L"error") error = &s;
  }
  ASSERT_TRUE(tmpl) << "no template section";
  ASSERT_TRUE((output != nullptr) != (error != nullptr)) << "exactly one of output and error";
  const std::wstring codePage = std::to_wstring(ThreadAnsiCodePage());
  for (const Section& s : sections) {
    if (s.name == L"codepage" &&
        std::find(s.words.begin(), s.words.end(), codePage) == s.words.end()) {
      std::wstring listed;
      for (const std::wstring& word : s.words) listed += L" " + word;
      GTEST_SKIP() << "holds under the ANSI code page" << Narrow(listed) << ", not under "
                   << Narrow(codePage);
    }
    const bool file = s.name == L"file" || s.name == L"expect-file";
    if (file && s.option == L"ansi") {
      ASSERT_TRUE(SystemAnsiHolds(s.body))
          << "the ANSI code page " << Narrow(codePage) << " cannot hold the body of file "
          << Narrow(s.arg) << " (give the fixture a codepage section)";
    }
  }

  TempFolder temp(L"quorvel-fixture");
  const std::wstring& folder = temp.Path();
  {
    CCurDirChanger changer(folder);
    CProcessingContext context;
    for (const Section& s : sections) {
      if (s.name == L"file") {
        ASSERT_TRUE(FixtureWriteFile(folder + L"\\" + s.arg, EncodeFileBody(s))) << Narrow(s.arg);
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
            EXPECT_EQ(FindParam(context, line.substr(1), false), nullptr)
                << "exists: " << Narrow(line);
            continue;
          }
          size_t eq = line.find(L'=');
          ASSERT_NE(eq, std::wstring::npos) << Narrow(line);
          CParam* p = FindParam(context, line.substr(0, eq), false);
          if (!p) {
            ADD_FAILURE() << "missing parameter " << Narrow(line.substr(0, eq));
            continue;
          }
          EXPECT_EQ(Show(p->GetValue()), Show(UnescapeFixture(line.substr(eq + 1))))
              << Narrow(line.substr(0, eq));
        }
      } else if (s.name == L"expect-file") {
        std::string actual = ReadBytes(folder + L"\\" + s.arg);
        std::string expected = EncodeFileBody(s);
        EXPECT_EQ(actual, expected) << "file " << Narrow(s.arg);
      }
    }
  }
}

}  // namespace NQuorvelFixtures
