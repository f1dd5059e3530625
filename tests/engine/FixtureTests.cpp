// Runs every template fixture (*.qtest under fixtures/); the format is in fixtures/README.md.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/FixtureRunner.h"

namespace {

using namespace NQuorvelFixtures;

TEST(Fixtures, TemplateFixture) {
  std::vector<std::wstring> files =
      FindFilesEndingWith(std::wstring(QUORVEL_TEST_DIR) + L"\\fixtures", L".qtest");
  ASSERT_FALSE(files.empty());
  for (const std::wstring& file : files) {
    SCOPED_TRACE(Narrow(file.substr(wcslen(QUORVEL_TEST_DIR) + 1)));
    RunFixtureSections(ParseFixture(FixtureFromUtf8(ReadBytes(file))));
  }
}

}  // namespace
