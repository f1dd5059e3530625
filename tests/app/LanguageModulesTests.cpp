/*
 * Checks how the program finds its language modules, names them for the user and picks the one its
 * texts come from. The first tests read strings and names straight from resources; the next ones
 * fill temp folders with prepared libraries and load them through CLanguageModules. The last group
 * runs LoadLanguageModules as a whole, with a fake program path, fake boxes and the global
 * settings and resource module pointed at objects of the fixture. Those globals refer to loaded
 * modules, so the teardown detaches them before the modules are freed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ShellFakes.h"
#include "tests/common/TempFolder.h"
#include "app/App.h"
#include "app/LanguageModules.h"
#include "app/StartUp.h"
#include "app/UserSettings.h"
#include "foundation/FileFinder.h"
#include "foundation/Text.h"

namespace {

typedef std::map<std::wstring, std::wstring> Names;

// Pins the program's own texts together with their placeholders, which the code that fills them in
// has to match letter for letter. The default "missing" makes an absent string show up as a
// difference.
TEST(LanguageStrings, TextsLoadExactly) {
  struct Case {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {40022, L"EN"},
      {40023, L"EN:English~NL:Engels"},
      {40027, L"read"},
      {40034, L"write"},
      {40044,
       L"The language module \"[ABBREVIATION]\" could not be found.  Please re-install "
       L"Quorvel to correct this issue, or choose a different language in the settings."},
      {40045, L"Quorvel - Can't find language module"},
      {40046,
       L"The following language modules couldn't be loaded:[MODULES]\nPlease re-install "
       L"Quorvel to fix this problem."},
      {40047, L"There was an error loading the language modules.[ERROR]"},
      {40048,
       L"An error occurred while searching for installed language modules.  The error "
       L"was: [ERROR]"},
      {40049, L"Quorvel - Error loading language modules"},
      {40057,
       L"An unhandled error occurred.  Quorvel will be closed automatically.\n\nThe error "
       L"was: [ERROR].\n\nPlease contact Hobbrin about this error."},
      {40058,
       L"[WHAT] at address [ADDRESS] in module \"[MODULENAME]\" at offset "
       L"[OFFSET][EXTRAINFO]"},
      {40059, L";\ninvalid [TYPE] of address [ACCESSADDRESS]."},
      {40061, L"Quorvel - Unhandled error"},
  };
  for (const Case& c : cases) EXPECT_EQ(CText(c.id, L"missing").GetString(), c.text) << c.id;
}

// Names are written as "code:name" pairs with "~" between them, so "EN:English~NL:Engels" gives
// two entries. Incomplete or missing texts give fewer entries or none, not an error. The ids refer
// to strings in the test program itself.
TEST(LanguageNames, PairsOfCodeAndName) {
  struct Case {
    UINT id;
    Names names;
  } cases[] = {
      {61201, {{L"EN", L"English"}, {L"NL", L"Engels"}}},
      {61202, {{L"EN", L"English"}}},  // a last "~" with nothing after it
      {61203, {{L"EN", L"English"}}},  // a lone code at the end
      {61204, {{L"EN", L""}}},
      {61206, {{L"EN", L"A"}, {L"nl", L"C"}}},  // the first name stays; codes as written
      {61207, {}},
      {61208, {}},
      {61209, {{L"DE", L"Deutsch"}, {L"FR", L"Fran\u00E7ais"}}},
      {61299, {}},  // no names text at all
  };
  CLanguageModules modules;
  for (const Case& c : cases) {
    // A fresh record for each case: a name already present is not replaced, so a shared record
    // would carry names from one case into the next.
    CLanguageModule record;
    modules.ReadLanguageNames(record, GetModuleHandleW(nullptr), c.id);
    EXPECT_EQ(record.names, c.names) << c.id;
  }
}

// Cuts the path at its last backslash, so "C:\build\tests.exe" gives "C:\build" without a trailing
// separator.
std::wstring ExeFolder() {
  wchar_t path[MAX_PATH + 1] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.rfind(L'\\'));
}

// Copies a test module from the build's langtest folder under the given name.
void Put(const TempFolder& folder, const wchar_t* module, const wchar_t* name) {
  std::wstring source = ExeFolder() + L"\\langtest\\" + module + L".dll";
  // FALSE lets the copy replace an existing file. When the copy fails, the ASSERT leaves only this
  // helper and the calling test goes on.
  ASSERT_TRUE(CopyFileW(source.c_str(), folder.Path(name).c_str(), FALSE)) << module;
}

// Windows marks the handle of a library mapped as data or as an image resource in its two lowest
// bits. A module loaded to run has an aligned base address as its handle, where these bits are
// zero.
bool IsResourceOnlyHandle(HMODULE module) { return (reinterpret_cast<ULONG_PTR>(module) & 3) != 0; }

std::vector<std::wstring> Codes(const CLanguageModules& modules) {
  std::vector<std::wstring> codes;
  for (const auto& entry : modules.GetModules()) codes.push_back(entry.first);
  return codes;
}

// The program itself always counts as a module, so there is a language to choose even with an
// empty folder or a search that fails.
TEST(LanguageModules, TheProgramAloneWhenTheFolderHasNoLibraries) {
  TempFolder folder(L"QuorvelLangEmpty");
  CLanguageModules modules;
  // The two ids name the strings that hold a module's code and its names; for the program these
  // are "EN" and "EN:English~NL:Engels".
  CLanguageModulesResult result = modules.Load(folder.Path(), L"Quorvel_*.dll", 40022, 40023);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.failed.empty());
  ASSERT_EQ(Codes(modules), std::vector<std::wstring>{L"EN"});
  // Codes are found whatever their case.
  CLanguageModule* own = modules.FindModule(L"en");
  ASSERT_NE(own, static_cast<CLanguageModule*>(nullptr));
  // An empty path marks the program's own entry, which comes from no library file.
  EXPECT_EQ(own->path, L"");
  EXPECT_EQ(own->module, GetModuleHandleW(nullptr));
  EXPECT_EQ(own->names, (Names{{L"EN", L"English"}, {L"NL", L"Engels"}}));
  // The name is looked up in the asked language, and the flag adds the module's name in its own
  // language. For NL that gives "Engels" plus "(English)"; for EN both are the same and the name
  // stands once. For DE there is no name, so the flag decides between the own name alone and
  // "<unknown>".
  EXPECT_EQ(modules.GetDisplayName(*own, L"NL", true), L"Engels (English)");
  EXPECT_EQ(modules.GetDisplayName(*own, L"en", true), L"English");
  EXPECT_EQ(modules.GetDisplayName(*own, L"DE", false), L"<unknown>");
  EXPECT_EQ(modules.GetDisplayName(*own, L"DE", true), L"English");
  EXPECT_EQ(modules.GetDisplayName(*own, nullptr, false), L"<unknown>");

  // A folder that cannot be searched: the program is still there.
  result = modules.Load(folder.Path(L"missing"), L"Quorvel_*.dll", 40022, 40023);
  // A failed search is told through ok and error, while failed stays empty because no library was
  // tried.
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(Codes(modules), std::vector<std::wstring>{L"EN"});
}

// One load meets a good module, one without a code, a second English one, ones with incomplete or
// no names, one that contains code, a junk file and a folder. Only those without a readable code
// end up in the list of failures.
TEST(LanguageModules, EveryKindOfLibraryFoundByThePattern) {
  TempFolder folder(L"QuorvelLangMixed");
  Put(folder, L"LangNL", L"Quorvel_NL.dll");
  Put(folder, L"LangNoCode", L"Quorvel_XX.dll");
  Put(folder, L"LangDupEN", L"Quorvel_EN2.dll");
  Put(folder, L"LangBadNames", L"Quorvel_BN.dll");
  Put(folder, L"LangNoNames", L"Quorvel_ZZ.dll");
  Put(folder, L"LangWithCode", L"Quorvel_WC.dll");
  Put(folder, L"LangNL", L"Other.dll");  // not matched by the pattern
  ASSERT_TRUE(folder.Write(L"Quorvel_Junk.dll", "not a module at all"));
  // A folder whose name fits the pattern is found like a file and then fails to load, which makes
  // it the third expected failure.
  ASSERT_TRUE(CreateDirectoryW(folder.Path(L"Quorvel_Dir.dll").c_str(), nullptr));
  // Removed beforehand, so that a value found after the load can only have been set during it.
  SetEnvironmentVariableW(L"QUORVEL_LANGTEST_CODE_RAN", nullptr);

  CLanguageModules modules;
  CLanguageModulesResult result = modules.Load(folder.Path(), L"Quorvel_*.dll", 40022, 40023);
  // ok speaks of the search alone; libraries that could not be loaded do not make it false.
  EXPECT_TRUE(result.ok);
  // The failures in the order of the search.
  CFileFinder finder;
  // The order in which the file system lists the files is not fixed here, so the expected list is
  // built with the same finder and pattern.
  ASSERT_TRUE(finder.Find(folder.Path().c_str(), L"Quorvel_*.dll"));
  std::vector<std::wstring> expected;
  for (const std::wstring& path : finder.GetFiles())
    for (const wchar_t* name : {L"Quorvel_XX.dll", L"Quorvel_Junk.dll", L"Quorvel_Dir.dll"})
      if (path == folder.Path(name)) expected.push_back(path);
  EXPECT_EQ(result.failed, expected);
  EXPECT_EQ(expected.size(), 3u);

  // The second English module is neither failed nor selectable.
  EXPECT_EQ(Codes(modules), (std::vector<std::wstring>{L"BN", L"EN", L"NL", L"WC", L"ZZ"}));
  // Still the program's own entry: the module that came first keeps the code, and the later
  // Quorvel_EN2.dll does not replace it.
  EXPECT_EQ(modules.FindModule(L"EN")->path, L"");

  CLanguageModule* nl = modules.FindModule(L"nL");
  ASSERT_NE(nl, static_cast<CLanguageModule*>(nullptr));
  EXPECT_EQ(nl->path, folder.Path(L"Quorvel_NL.dll"));
  EXPECT_EQ(nl->code, L"NL");  // written "nl" in the module
  EXPECT_EQ(nl->names, (Names{{L"EN", L"Dutch"}, {L"NL", L"Nederlands"}}));
  EXPECT_EQ(CText(40045, CResourceModule(nl->module), L"").GetString(),
            L"Quorvel - Taalmodule niet gevonden \u2013 \u00E9\u00E9n");
  EXPECT_EQ(modules.GetDisplayName(*nl, L"EN", true), L"Dutch (Nederlands)");
  EXPECT_EQ(modules.GetDisplayName(*nl, L"nl", true), L"Nederlands");
  EXPECT_EQ(modules.FindModule(L"BN")->names, (Names{{L"BN", L"Broken"}}));
  EXPECT_TRUE(modules.FindModule(L"ZZ")->names.empty());
  // Without any names the flag has no own name to fall back on either.
  EXPECT_EQ(modules.GetDisplayName(*modules.FindModule(L"ZZ"), L"EN", true), L"<unknown>");
  EXPECT_EQ(modules.FindModule(L"XX"), static_cast<CLanguageModule*>(nullptr));

  // Libraries are mapped for their resources only: none of their code ran.
  for (const wchar_t* code : {L"NL", L"BN", L"WC", L"ZZ"})
    EXPECT_TRUE(IsResourceOnlyHandle(modules.FindModule(code)->module)) << code;
  // The call returns 0 for a variable that does not exist.
  EXPECT_EQ(GetEnvironmentVariableW(L"QUORVEL_LANGTEST_CODE_RAN", nullptr, 0), 0u);

  // Display names in code order; a later module whose name is taken is left out.
  std::map<std::wstring, CLanguageModule*> byName = modules.GetModulesByName(L"EN");
  // In code order BN gives "<unknown>", EN "English" and NL "Dutch". WC and ZZ bring no new name,
  // as "<unknown>" for ZZ is already taken by BN, so three of the five modules remain.
  EXPECT_EQ(byName.size(), 3u);
  // Indexing a map adds a missing key with a null pointer, so the size has to be checked before
  // these lines.
  EXPECT_EQ(byName[L"English"], modules.FindModule(L"EN"));
  EXPECT_EQ(byName[L"Dutch"], nl);
  EXPECT_EQ(byName[L"<unknown>"], modules.FindModule(L"BN"));
  byName = modules.GetModulesByName(L"nl");
  EXPECT_EQ(byName[L"Engels"], modules.FindModule(L"EN"));
  EXPECT_EQ(byName[L"Nederlands"], nl);

  // Loading again starts afresh; clearing frees the libraries, so the copies can go.
  result = modules.Load(folder.Path(), L"Quorvel_*.dll", 40022, 40023);
  // Five again, not ten: the earlier modules were dropped first.
  EXPECT_EQ(Codes(modules).size(), 5u);
  modules.Clear();
  EXPECT_TRUE(modules.GetModules().empty());
  // Windows refuses to delete a file that is still mapped, so this succeeds only if Clear has let
  // go of the library.
  EXPECT_TRUE(DeleteFileW(folder.Path(L"Quorvel_NL.dll").c_str()));
}

// LoadLanguageModules as the start-up runs it: the program "lies" in a test folder.
std::wstring g_FakeProgram;
// Answers with the made-up program path, or with 0 when the path and its terminator do not fit.
DWORD WINAPI FakeModuleFileName(HMODULE, LPWSTR buffer, DWORD size) {
  if (g_FakeProgram.size() + 1 > size) return 0;
  g_FakeProgram.copy(buffer, g_FakeProgram.size());
  // The copy above writes no terminator, so it is added by hand.
  buffer[g_FakeProgram.size()] = L'\0';
  return DWORD(g_FakeProgram.size());
}

// Lends its own settings objects to the globals that LoadLanguageModules works on, and makes the
// test folder the program's folder. Everything global is put back or cleared afterwards, because
// the fixture's members are destroyed with it.
class LoadLanguageModulesTest : public ::testing::Test {
protected:
  LoadLanguageModulesTest() : m_Folder(L"QuorvelLangStart") {}
  void SetUp() override {
    ShellFakes::Install();
    UseProgramFolder(m_Folder.Path());
    g_InstallSettings = &m_Install;
    g_UserSettings = &m_User;
    // Remembered so that TearDown can put it back; other tests in the same process load their
    // texts through it.
    m_Saved = &GetCurrentResourceModule();
    // Starts without a primary module and with the program as fallback, so a primary module seen
    // after the call was set by that call.
    g_ResourceModule.SetModule(nullptr);
    g_ResourceModule.SetFallbackModule(GetModuleHandleW(nullptr));
    SetCurrentResourceModule(&g_ResourceModule);
  }
  void TearDown() override {
    g_ResourceModule.SetModule(nullptr);  // before the modules are freed
    SetCurrentResourceModule(m_Saved);
    g_LanguageModules.Clear();
    RestoreShellCalls();
    SetModuleFileNameFunction(nullptr);
    g_App = nullptr;
    g_InstallSettings = nullptr;
    g_UserSettings = nullptr;
  }
  // Can be called again to move the program elsewhere. The old CApp is then destroyed, so g_App
  // has to be pointed to the new one at once. No Quorvel.exe is created; only its path is used.
  void UseProgramFolder(const std::wstring& folder) {
    g_FakeProgram = folder + L"\\Quorvel.exe";
    SetModuleFileNameFunction(FakeModuleFileName);
    m_App.reset(new CApp(nullptr));
    g_App = m_App.get();
  }
  static std::vector<ShownBox>& Boxes() { return ShellFakes::Boxes(); }

  TempFolder m_Folder;
  std::unique_ptr<CApp> m_App;
  CInstallSettings m_Install;
  CUserSettings m_User;
  CResourceModule* m_Saved;
};

// With no language set anywhere English is chosen and stored for the user, and the program serves
// as both primary and fallback module.
TEST_F(LoadLanguageModulesTest, NoLibrariesGiveEnglishWithoutABoxAndStoreIt) {
  LoadLanguageModules();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Codes(g_LanguageModules), std::vector<std::wstring>{L"EN"});
  EXPECT_EQ(m_User.GetLanguage(), L"EN");
  EXPECT_EQ(g_ResourceModule.GetModule(), GetModuleHandleW(nullptr));
  EXPECT_EQ(g_ResourceModule.GetFallbackModule(), GetModuleHandleW(nullptr));
}

TEST_F(LoadLanguageModulesTest, TheUsersLanguageBecomesThePrimaryModule) {
  Put(m_Folder, L"LangNL", L"Quorvel_NL.dll");
  m_User.SetLanguage(L"nl");
  LoadLanguageModules();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(m_User.GetLanguage(), L"nl");  // not stored back
  EXPECT_EQ(g_ResourceModule.GetModule(), g_LanguageModules.FindModule(L"NL")->module);
  EXPECT_EQ(g_ResourceModule.GetFallbackModule(), GetModuleHandleW(nullptr));
  // This text exists in the Dutch module and is taken from there.
  EXPECT_EQ(CText(40045, L"").GetString(),
            L"Quorvel - Taalmodule niet gevonden \u2013 \u00E9\u00E9n");
  // This one is not in the Dutch module, so the fallback supplies the program's English text.
  EXPECT_EQ(CText(40049, L"").GetString(), L"Quorvel - Error loading language modules");
}

TEST_F(LoadLanguageModulesTest, TheInstallationsLanguageWhenTheUserHasNone) {
  Put(m_Folder, L"LangNL", L"Quorvel_NL.dll");
  CINIFile file;
  // The settings are built in memory; true creates the section and the setting that the empty file
  // does not have yet.
  file.GetSection(L"Settings", true)->GetSetting(L"Language", true)->SetValue(L"nl");
  m_Install.Load(file);
  LoadLanguageModules();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(m_User.GetLanguage(), L"nl");  // stored as the installation has it
  EXPECT_EQ(g_ResourceModule.GetModule(), g_LanguageModules.FindModule(L"NL")->module);
}

// The box shows the code in capitals even for "nl", but the user's setting keeps its own spelling
// and is not replaced by EN. Only the running program falls back to English.
TEST_F(LoadLanguageModulesTest, ALanguageWithoutModuleFallsBackToEnglish) {
  for (const wchar_t* language : {L"NL", L"nl"}) {
    // Both rounds share one set of recorded boxes, and each expects exactly one.
    Boxes().clear();
    m_User.SetLanguage(language);
    LoadLanguageModules();
    ASSERT_EQ(Boxes().size(), 1u) << language;
    EXPECT_EQ(Boxes()[0].text,
              L"The language module \"NL\" could not be found.  Please re-install Quorvel to "
              L"correct this issue, or choose a different language in the settings.");
    EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Can't find language module");
    EXPECT_EQ(Boxes()[0].type, 0x30u);
    EXPECT_EQ(Boxes()[0].owner, static_cast<HWND>(nullptr));
    EXPECT_EQ(m_User.GetLanguage(), language);  // asked again at the next start
    EXPECT_EQ(g_ResourceModule.GetModule(), GetModuleHandleW(nullptr));
  }
}

// Failed libraries are reported together in one box, and the missing language follows in a second
// box, because "de" has no module either.
TEST_F(LoadLanguageModulesTest, FailedLibrariesInOneBoxThenTheLanguageBox) {
  Put(m_Folder, L"LangNoCode", L"Quorvel_XX.dll");
  ASSERT_TRUE(m_Folder.Write(L"Quorvel_YY.dll", "junk"));
  m_User.SetLanguage(L"de");
  LoadLanguageModules();
  ASSERT_EQ(Boxes().size(), 2u);
  CFileFinder finder;
  // Searched with the same pattern, so that the paths stand in the order in which the box lists
  // them. Each path gives a line of its own, with a dash and quotes.
  finder.Find(m_Folder.Path().c_str(), L"Quorvel_*.dll");
  std::wstring list;
  for (const std::wstring& path : finder.GetFiles()) list += L"\n- \"" + path + L"\"";
  EXPECT_EQ(Boxes()[0].text,
            L"There was an error loading the language modules.\n\nThe following language "
            L"modules couldn't be loaded:" +
                list +
                L"\nPlease re-install Quorvel to fix this "
                L"problem.");
  EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Error loading language modules");
  EXPECT_EQ(Boxes()[0].type, 0x30u);
  EXPECT_EQ(Boxes()[1].caption, L"Quorvel - Can't find language module");
  EXPECT_NE(Boxes()[1].text.find(L"\"DE\""), std::wstring::npos);
}

TEST_F(LoadLanguageModulesTest, AFolderThatCannotBeSearchedIsReportedWithItsError) {
  // This folder is never created, so the search itself fails rather than finding nothing.
  UseProgramFolder(m_Folder.Path(L"gone"));
  LoadLanguageModules();
  ASSERT_EQ(Boxes().size(), 1u);
  // The system's wording depends on the language of Windows, so the expected text is made with the
  // same replacement instead of being written out.
  CText description(L"[E]");
  description.ReplaceWithSystemError(L"[E]", ERROR_PATH_NOT_FOUND, L"", true);
  EXPECT_EQ(Boxes()[0].text,
            L"There was an error loading the language modules.\n\nAn error occurred while "
            L"searching for installed language modules.  The error was: " +
                description.GetString());
  EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Error loading language modules");
  // The failed search leaves the program's own module, so English is still chosen and stored.
  EXPECT_EQ(m_User.GetLanguage(), L"EN");
  EXPECT_EQ(g_ResourceModule.GetModule(), GetModuleHandleW(nullptr));
}

}  // namespace
