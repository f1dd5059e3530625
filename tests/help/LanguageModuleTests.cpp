// The language module that check-language-module.py builds by the guide's steps, loaded through
// the program's own loader. The script names the module's folder in QUORVEL_GUIDE_MODULES; in
// a plain run of the program the case is skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/LanguageModules.h"
#include "foundation/Text.h"

namespace {

TEST(LanguageModuleFromTheGuide, LoadsWithItsCodeNamesAndTexts) {
  wchar_t folder[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(L"QUORVEL_GUIDE_MODULES", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "run by the help_language_module test";
  CLanguageModules modules;
  CLanguageModulesResult result = modules.Load(folder, L"Quorvel_*.dll", 40022, 40023);
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.failed.empty()) << "the module did not load or has no language code";
  const CLanguageModule* dutch = modules.FindModule(L"nl");
  ASSERT_NE(dutch, nullptr);
  EXPECT_EQ(dutch->code, L"NL");
  EXPECT_EQ(modules.GetDisplayName(*dutch, L"NL", false), L"Nederlands");
  EXPECT_EQ(modules.GetDisplayName(*dutch, L"EN", true), L"Dutch (Nederlands)");
  // The translated text comes from the module; a text left as it was is the program's English,
  // the version taken in from the build included.
  CResourceModule module(dutch->module);
  EXPECT_EQ(CText(40082, module, L"").GetString(), L"Geen invoerbestand opgegeven");
  EXPECT_EQ(CText(40088, module, L"").GetString(), CText(40088, L"-").GetString());
  EXPECT_EQ(CText(40002, module, L"").GetString(), CText(40002, L"-").GetString());
  EXPECT_FALSE(CText(40002, module, L"").GetString().empty());
}

}  // namespace
