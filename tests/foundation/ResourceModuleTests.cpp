/*
 * Checks which module answers a lookup when a CResourceModule holds a primary module and perhaps a
 * fallback. The fixture loads a second module whose ids partly overlap the test program's own, so
 * the text or bytes that come back show which of the two was used. The tests go from null handles
 * through CText lookups and the process's current module to raw RCDATA. Each test swaps the roles
 * of the two modules as it needs.
 */
#include <gtest/gtest.h>

#include "foundation/ResourceModule.h"
#include "foundation/Text.h"

namespace {

// The resource-only module built beside the test program.
HMODULE LoadFallbackModule() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  // Keeps the folder with its backslash. Were there no backslash, rfind would give npos, npos + 1
  // is 0, and the bare DLL name would remain.
  dir.erase(dir.rfind(L'\\') + 1);
  // Mapped as data, the module serves resources but none of its code runs.
  return LoadLibraryExW((dir + L"TestFallback.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

class ResourceModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_hFallback = LoadFallbackModule();
    ASSERT_TRUE(m_hFallback != nullptr);
  }
  void TearDown() override { FreeLibrary(m_hFallback); }
  HMODULE m_hFallback = nullptr;
};

TEST_F(ResourceModuleTest, ZeroHandlesResolveToTheProgram) {
  HMODULE self = GetModuleHandleW(nullptr);
  CResourceModule both(nullptr, nullptr);
  EXPECT_EQ(both.GetModule(), self);
  EXPECT_EQ(both.GetFallbackModule(), self);
  // With one argument there is no fallback at all, whereas a null second argument above made the
  // program the fallback.
  CResourceModule one((HMODULE) nullptr);
  EXPECT_EQ(one.GetModule(), self);
  EXPECT_FALSE(one.HasFallbackModule());
  one.SetFallbackModule(nullptr);
  EXPECT_FALSE(one.HasFallbackModule());
  one.SetModule(nullptr);
  EXPECT_EQ(one.GetModule(), self);
}

TEST_F(ResourceModuleTest, TextsComeFromPrimaryThenFallbackThenDefault) {
  CResourceModule module(m_hFallback, nullptr);  // the test module as primary, program as fallback
  // 61001 exists in both modules, so its text shows the order of search; 40145 is found only in
  // the program.
  EXPECT_EQ(CText(61001, module, L"d").GetString(), L"from the fallback module");
  EXPECT_EQ(CText(40145, module, L"d").GetString(), L"unknown error");
  CResourceModule programFirst(nullptr);
  programFirst.SetFallbackModule(m_hFallback);
  EXPECT_EQ(CText(61001, programFirst, L"d").GetString(), L"from the primary module");
  EXPECT_EQ(CText(61002, programFirst, L"d").GetString(), L"only in the fallback module");
  EXPECT_EQ(CText(61999, programFirst, L"d").GetString(), L"d");
  CResourceModule noFallback(nullptr);
  EXPECT_EQ(CText(61002, noFallback, L"d").GetString(), L"d");
}

TEST_F(ResourceModuleTest, CurrentModuleServesIdConstructor) {
  CResourceModule module(m_hFallback);
  // Kept so that it can be put back before the local module goes out of scope; later lookups by id
  // alone depend on it.
  CResourceModule* previous = &GetCurrentResourceModule();
  SetCurrentResourceModule(&module);
  EXPECT_EQ(CText(61002, L"d").GetString(), L"only in the fallback module");
  EXPECT_EQ(CText(40145, L"d").GetString(), L"d");  // no fallback to the program
  SetCurrentResourceModule(previous);
  EXPECT_EQ(CText(40145, L"d").GetString(), L"unknown error");
}

TEST_F(ResourceModuleTest, LoadResourceTriesPrimaryThenFallback) {
  CHandle<CResHandleTraits> res;
  DWORD size = 7;
  const void* data = nullptr;
  CResourceModule module(m_hFallback);
  ASSERT_TRUE(module.LoadResource(1, RT_RCDATA, res, size, data));
  // The length is given because the bytes are raw data: 13 for "fallback data", 12 for "primary
  // data" below.
  EXPECT_EQ(std::string(static_cast<const char*>(data), 13), "fallback data");

  CResourceModule programFirst(nullptr);
  programFirst.SetFallbackModule(m_hFallback);
  ASSERT_TRUE(programFirst.LoadResource(1, RT_RCDATA, res, size, data));
  EXPECT_EQ(std::string(static_cast<const char*>(data), 12), "primary data");

  // Marker values: a failed load must leave both outputs as they were.
  size = 7;
  data = nullptr;
  EXPECT_FALSE(programFirst.LoadResource(99, RT_RCDATA, res, size, data));
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(data, nullptr);
}

}  // namespace
