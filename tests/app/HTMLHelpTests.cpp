/*
 * Checks how the program opens its help topics, hands files to the shell and reports failures,
 * without starting a real viewer or showing a real box. The fixture installs fakes that record
 * each call and give a preset answer, and makes the program seem to lie in a temp folder whose
 * help file exists only when a test creates it. A test presets the answers, calls the function and
 * then compares the recorded viewer calls, shell calls and boxes. The last test works without the
 * fixture and binds the real viewer library.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShellFakes.h"
#include "app/App.h"
#include "app/HTMLHelp.h"
#include "QuorvelVersion.h"
#include "foundation/Text.h"

namespace {

// A made-up handle that is only compared with the owner the fakes recorded, to show that it is
// passed on unchanged.
const HWND kOwner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));

std::wstring Text(UINT id) { return CText(id, L"").GetString(); }

std::wstring g_ProgramPath;
// Stands in for GetModuleFileNameW. The size has to hold the terminator too: a path of 11
// characters needs 12, and with less the answer is 0 and the buffer stays untouched. As with the
// real call, the returned length leaves the terminator out.
DWORD WINAPI ProgramPathFake(HMODULE, LPWSTR buffer, DWORD size) {
  if (g_ProgramPath.size() + 1 > size) return 0;
  wcscpy(buffer, g_ProgramPath.c_str());
  return DWORD(g_ProgramPath.size());
}

// A program folder in the temp folder; with a help file in its Help folder when asked.
class HelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    ShellFakes::Install();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps two test runs at the same time out of each other's folder.
    m_Folder = std::wstring(temp) + L"quorvel-help-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_Folder.c_str(), nullptr);
    CreateDirectoryW((m_Folder + L"\\Help").c_str(), nullptr);
    m_HelpFile = m_Folder + L"\\Help\\Quorvel_EN.chm";
    g_ProgramPath = m_Folder + L"\\Quorvel.exe";
    SetModuleFileNameFunction(ProgramPathFake);
    // Made only after the fake path is in place, so that whatever the constructor asks about the
    // program's path is answered with the test folder.
    m_pApp = new CApp(nullptr);
    g_App = m_pApp;
  }
  void TearDown() override {
    // RemoveDirectoryW takes only empty folders, so the order is file, Help folder, program
    // folder. In a test that made no help file the deletion fails and nothing depends on it.
    DeleteFileW(m_HelpFile.c_str());
    RemoveDirectoryW((m_Folder + L"\\Help").c_str());
    RemoveDirectoryW(m_Folder.c_str());
    // Cleared before the object is deleted, so that the global never points to freed memory.
    g_App = nullptr;
    delete m_pApp;
    SetModuleFileNameFunction(nullptr);
    RestoreShellCalls();
  }
  // Makes an empty file. Its existence is all that counts here, because the fake viewer takes the
  // place of the one that would read it.
  void CreateHelpFile() {
    HANDLE h =
        CreateFileW(m_HelpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }

  std::wstring m_Folder, m_HelpFile;
  CApp* m_pApp = nullptr;
};

// SetFile returns true for a failure and false for success, the reverse of IsAvailable. A path
// that is refused is not kept, and an empty path counts as a failure that also drops the file set
// before.
TEST_F(HelpTest, SetFileTakesOnlyExistingFiles) {
  CHTMLHelp help;
  EXPECT_FALSE(help.IsAvailable());
  EXPECT_TRUE(help.SetFile(m_HelpFile.c_str()));
  EXPECT_FALSE(help.IsAvailable());
  EXPECT_EQ(help.GetFile(), L"");
  CreateHelpFile();
  EXPECT_FALSE(help.SetFile(m_HelpFile.c_str()));
  EXPECT_TRUE(help.IsAvailable());
  EXPECT_EQ(help.GetFile(), m_HelpFile);
  EXPECT_TRUE(help.SetFile(L""));
  EXPECT_EQ(help.GetFile(), L"");
}

// The result is 0 when the topic was opened, 1 when no help file is set, in which case the viewer
// is not called, and 2 when the viewer gives back no window or there is no viewer.
TEST_F(HelpTest, ShowTopicCallsTheViewerWithTheTopicAddress) {
  CHTMLHelp help;
  EXPECT_EQ(help.ShowTopic(L"command-line-usage.html"), 1);
  EXPECT_TRUE(ShellFakes::ViewerCalls().empty());

  CreateHelpFile();
  help.SetFile(m_HelpFile.c_str());
  EXPECT_EQ(help.ShowTopic(L"command-line-usage.html"), 0);
  ASSERT_EQ(ShellFakes::ViewerCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].caller, GetDesktopWindow());
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].file, m_HelpFile + L"::/command-line-usage.html");
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].command, 1u);

  ShellFakes::ViewerWindow() = nullptr;
  EXPECT_EQ(help.ShowTopic(L"x.html"), 2);
  SetHtmlHelpFunction(nullptr);  // no viewer at all
  EXPECT_EQ(help.ShowTopic(L"x.html"), 2);
  // With no viewer to ask, the error text is empty instead of the call failing.
  EXPECT_EQ(help.GetLastErrorText(), L"");
}

// A description is passed on only if the viewer answered the query, its code is a failure and it
// gave a text. Each of the last three cases breaks exactly one of these conditions.
TEST_F(HelpTest, LastErrorTextOnlyForAReportedFailure) {
  struct Case {
    bool answered;
    HRESULT code;
    const wchar_t* description;
    const wchar_t* expected;
  } cases[] = {
      {true, E_FAIL, L"The file could not be opened.", L"The file could not be opened."},
      {true, S_OK, L"all is well", L""},
      {true, E_FAIL, nullptr, L""},
      {false, E_FAIL, L"not answered", L""},
  };
  for (const Case& c : cases) {
    ShellFakes::ErrorAnswered() = c.answered;
    ShellFakes::ErrorCode() = c.code;
    ShellFakes::ErrorDescription() = c.description;
    // No help file is set on this object, yet the viewer is asked: the query for the last error
    // does not depend on a file.
    CHTMLHelp help;
    EXPECT_EQ(help.GetLastErrorText(), c.expected) << c.expected;
    ASSERT_FALSE(ShellFakes::ViewerCalls().empty());
    EXPECT_EQ(ShellFakes::ViewerCalls().back().command, 0x14u);
    EXPECT_EQ(ShellFakes::ViewerCalls().back().file, L"(null)");
  }
}

// The Help folder is there but the file is not, so the missing file is noticed before the viewer
// comes into play.
TEST_F(HelpTest, ShowHelpTopicMissingFileShowsBoxWithoutCallingTheViewer) {
  ShowHelpTopic(kOwner, 40036);
  EXPECT_TRUE(ShellFakes::ViewerCalls().empty());
  ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
  const ShownBox& box = ShellFakes::Boxes()[0];
  EXPECT_EQ(box.owner, kOwner);
  EXPECT_EQ(box.text, Text(40021));
  EXPECT_EQ(box.caption, L"Quorvel - Error opening help page");
  EXPECT_EQ(box.type, 0x10u);
}

TEST_F(HelpTest, ShowHelpTopicOpensTheTopicOfTheProgramsHelpFile) {
  CreateHelpFile();
  ShowHelpTopic(nullptr, 40038);
  EXPECT_TRUE(ShellFakes::Boxes().empty());
  ASSERT_EQ(ShellFakes::ViewerCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].file, m_HelpFile + L"::/main-window.html");
}

// The viewer's own description goes into the box as it is, even when it contains the placeholder
// "[ERROR]" itself. Without a description the text simply ends after the prefix.
TEST_F(HelpTest, ShowHelpTopicViewerFailureShowsItsDescription) {
  CreateHelpFile();
  const std::wstring prefix = L"There was an error opening the help page.\n\nThe error was: ";
  struct Case {
    const wchar_t* description;  // nullptr: none given
    bool viewerMissing;
    std::wstring text;
  } cases[] = {
      {L"Cannot open [ERROR] file", false, prefix + L"Cannot open [ERROR] file"},
      {nullptr, false, prefix},
      {nullptr, true, prefix},
  };
  for (const Case& c : cases) {
    // Installing the fakes anew empties the records, which the check for exactly one box in each
    // round relies on.
    ShellFakes::Install();
    ShellFakes::ViewerWindow() = nullptr;
    ShellFakes::ErrorCode() = E_FAIL;
    ShellFakes::ErrorDescription() = c.description;
    // Has to follow Install, which puts the fake viewer in place.
    if (c.viewerMissing) SetHtmlHelpFunction(nullptr);
    ShowHelpTopic(kOwner, 40036);
    ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
    EXPECT_EQ(ShellFakes::Boxes()[0].text, c.text);
    EXPECT_EQ(ShellFakes::Boxes()[0].caption, Text(40013));
    EXPECT_EQ(ShellFakes::Boxes()[0].type, 0x10u);
    EXPECT_EQ(ShellFakes::Boxes()[0].owner, kOwner);
  }
}

TEST_F(HelpTest, ShowHelpTopicWithoutApplicationObjectUsesTheProgramFolder) {
  CreateHelpFile();
  // The help file is then found through the program's path, which the fake still answers. TearDown
  // deletes the object through m_pApp, so clearing the global loses nothing.
  g_App = nullptr;
  ShowHelpTopic(nullptr, 40036);
  EXPECT_TRUE(ShellFakes::Boxes().empty());
  ASSERT_EQ(ShellFakes::ViewerCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].file, m_HelpFile + L"::/command-line-usage.html");
}

// The message is a template that is filled in only on failure, in the caller's own object; after a
// success it still holds its placeholders and no box was shown.
TEST_F(HelpTest, OpenWithShellReportsOnlyFailures) {
  CText message(L"Cannot open \"[FILEPATH]\" ([FILEPATH]): [ERROR]");
  EXPECT_TRUE(OpenWithShell(kOwner, L"open", L"a.txt", message, CText(L"Caption")));
  ASSERT_EQ(ShellFakes::ShellCalls().size(), 1u);
  const ShellCall& call = ShellFakes::ShellCalls()[0];
  EXPECT_EQ(call.owner, kOwner);
  EXPECT_EQ(call.verb, L"open");
  EXPECT_EQ(call.file, L"a.txt");
  EXPECT_EQ(call.parameters, L"");
  EXPECT_EQ(call.directory, L"");
  EXPECT_EQ(call.show, 1);
  EXPECT_TRUE(ShellFakes::Boxes().empty());
  EXPECT_EQ(message.GetString(), L"Cannot open \"[FILEPATH]\" ([FILEPATH]): [ERROR]");

  // ShellExecute reports success with values above 32, so 32 itself is the highest failure. The
  // values 0 and -1 check that the low end and negative results count as failures too.
  struct Case {
    INT_PTR result;
    UINT errorId;
  } cases[] = {{32, 40137}, {2, 40138}, {0, 40141}, {31, 40139}, {-1, 40145}};
  for (const Case& c : cases) {
    ShellFakes::Install();
    ShellFakes::ShellResult() = c.result;
    CText failing(L"Cannot open \"[FILEPATH]\" ([FILEPATH]): [ERROR]");
    // The file name contains a placeholder of its own that has to survive. Filling in the path
    // first and the error afterwards would turn "x[ERROR].txt" into a name with the error text
    // inside.
    EXPECT_FALSE(OpenWithShell(kOwner, L"open", L"x[ERROR].txt", failing, CText(L"Caption")));
    std::wstring expected = L"Cannot open \"x[ERROR].txt\" (x[ERROR].txt): " + Text(c.errorId);
    EXPECT_EQ(failing.GetString(), expected) << c.result;
    ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
    EXPECT_EQ(ShellFakes::Boxes()[0].text, expected);
    EXPECT_EQ(ShellFakes::Boxes()[0].caption, L"Caption");
    EXPECT_EQ(ShellFakes::Boxes()[0].type, 0x10u);
    EXPECT_EQ(ShellFakes::Boxes()[0].owner, kOwner);
  }
}

TEST_F(HelpTest, UpdatePageAddressAndFailure) {
  OpenUpdatePage(kOwner, L"menu");
  ASSERT_EQ(ShellFakes::ShellCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ShellCalls()[0].verb, L"open");
  EXPECT_EQ(ShellFakes::ShellCalls()[0].file,
            L"http://update.example.invalid/"
            L"x?action=version&lang=en&app=qv&version=" QUORVEL_VERSION_URL_W L"&source=menu");
  EXPECT_TRUE(ShellFakes::Boxes().empty());

  ShellFakes::Install();
  ShellFakes::ShellResult() = 2;
  // The host is shared by the whole process. It is put back right after the call and before the
  // checks, so that an ASSERT that ends the test early cannot leave it changed for later tests.
  SetUpdateHost(L"updates.test.invalid");
  // The source looks like a placeholder to show that the host is not filled into text that came
  // from the caller.
  OpenUpdatePage(nullptr, L"[HOST]");
  SetUpdateHost(L"update.example.invalid");
  ASSERT_EQ(ShellFakes::ShellCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ShellCalls()[0].file,
            L"http://updates.test.invalid/"
            L"x?action=version&lang=en&app=qv&version=" QUORVEL_VERSION_URL_W L"&source=[HOST]");
  ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
  const ShownBox& box = ShellFakes::Boxes()[0];
  EXPECT_EQ(box.text,
            L"There was an error opening the on-line update web page.  We are sorry for the "
            L"inconvenience.\nYou can check for Quorvel updates yourself at:\n"
            L"http://updates.test.invalid/\n\nThe error was: the specified file was not found");
  EXPECT_EQ(box.caption, L"Quorvel - Error opening on-line update web page");
  EXPECT_EQ(box.type, 0x10u);
  EXPECT_EQ(box.owner, static_cast<HWND>(nullptr));
}

// The three cases are a library that does not exist, one that loads but lacks the viewer's
// function, and the real HTML Help control, which has to be present on the machine.
TEST(HelpViewerBinding, BoundAtRunTime) {
  EXPECT_EQ(BindHtmlHelp(L"no-such-viewer.ocx"), static_cast<HtmlHelpFunction>(nullptr));
  EXPECT_EQ(BindHtmlHelp(L"kernel32.dll"), static_cast<HtmlHelpFunction>(nullptr));
  EXPECT_NE(BindHtmlHelp(L"hhctrl.ocx"), static_cast<HtmlHelpFunction>(nullptr));
  // Puts the real calls back, after which a viewer function must be bound again.
  RestoreShellCalls();
  EXPECT_NE(GetHtmlHelpFunction(), static_cast<HtmlHelpFunction>(nullptr));
}

}  // namespace
