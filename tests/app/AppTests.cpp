/*
 * Checks how CApp finds the program's path and folder, mostly through a fake put in place of
 * GetModuleFileNameW. The fixture resets the fake's globals and installs it before each test, then
 * passes null to bring back the real function. The call counter shows when CApp asks again and
 * when it uses the text it has kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"

namespace {

std::wstring g_FakePath;
int g_FakeCalls = 0;
bool g_FakeFails = false;

// Behaves like GetModuleFileNameW on Windows 6 and later: a path that does not fit is cut
// to size - 1 characters and the size is returned.
DWORD WINAPI FakeModuleFileName(HMODULE, LPWSTR buffer, DWORD size) {
  ++g_FakeCalls;
  if (g_FakeFails) return 0;
  // The size counts the NUL too, so a path of 259 characters needs a buffer of 260.
  if (g_FakePath.size() + 1 > size) {
    g_FakePath.copy(buffer, size - 1);
    buffer[size - 1] = L'\0';
    return size;
  }
  g_FakePath.copy(buffer, g_FakePath.size());
  buffer[g_FakePath.size()] = L'\0';
  return DWORD(g_FakePath.size());
}

class AppTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_FakeCalls = 0;
    g_FakeFails = false;
    g_FakePath = L"C:\\Programs\\Tool\\tool.exe";
    SetModuleFileNameFunction(FakeModuleFileName);
  }
  void TearDown() override { SetModuleFileNameFunction(nullptr); }
};

TEST_F(AppTest, PathAndFolderAreComputedOnce) {
  CApp app(nullptr);
  EXPECT_EQ(app.GetInstance(), GetModuleHandleW(nullptr));
  EXPECT_EQ(app.GetModuleDir(), L"C:\\Programs\\Tool");
  EXPECT_EQ(app.GetModulePath(), L"C:\\Programs\\Tool\\tool.exe");
  // The folder was asked for first, and the path it needed was kept for the second getter.
  EXPECT_EQ(g_FakeCalls, 1);
}

TEST_F(AppTest, FailureLeavesTextsEmptyAndIsRetried) {
  g_FakeFails = true;
  CApp app(nullptr);
  EXPECT_EQ(app.GetModulePath(), L"");
  EXPECT_EQ(app.GetModuleDir(), L"");
  // A failure is not remembered: each of the two getters called the function again.
  EXPECT_EQ(g_FakeCalls, 2);
  g_FakeFails = false;
  EXPECT_EQ(app.GetModuleDir(), L"C:\\Programs\\Tool");
  EXPECT_EQ(g_FakeCalls, 3);
}

TEST_F(AppTest, PathWithoutBackslashLeavesFolderEmpty) {
  g_FakePath = L"tool.exe";
  CApp app(nullptr);
  EXPECT_EQ(app.GetModulePath(), L"tool.exe");
  EXPECT_EQ(app.GetModuleDir(), L"");
}

TEST_F(AppTest, PathLongerThanMaxPathIsNotCut) {
  // The folder has 7 + 150 + 1 + 150 = 308 characters and the path 317, more than MAX_PATH, so
  // CApp has to retry with a larger buffer.
  std::wstring folder = L"\\\\?\\C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b');
  g_FakePath = folder + L"\\tool.exe";
  CApp app(nullptr);
  EXPECT_EQ(app.GetModulePath(), g_FakePath);
  EXPECT_EQ(app.GetModuleDir(), folder);

  g_FakePath = L"C:\\" + std::wstring(256, L'c');  // exactly 259 characters: fits at once
  g_FakeCalls = 0;
  CApp fits(nullptr);
  EXPECT_EQ(fits.GetModulePath(), g_FakePath);
  EXPECT_EQ(g_FakeCalls, 1);
}

// Uses no fixture, so the real function answers. The expected name is that of the test program
// itself.
TEST(AppModule, RealExecutable) {
  CApp app(nullptr);
  std::wstring path = app.GetModulePath();
  const std::wstring name = L"\\app_tests.exe";
  ASSERT_GT(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size()), name);
  EXPECT_EQ(app.GetModuleDir(), path.substr(0, path.size() - name.size()));
}

}  // namespace
