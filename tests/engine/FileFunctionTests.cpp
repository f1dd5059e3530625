// The file functions where a fixture cannot show the behaviour: the message box of
// output's "screen" flag, and paths resolved against the base path and template folders.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ProcessingContext.h"
#include "engine/functions/FunctionOutput.h"
#include "foundation/CurDirChanger.h"
#include "tests/common/TempFolder.h"

using namespace NQuorvel;

namespace {

struct BoxCall {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
};
std::vector<BoxCall> g_Boxes;

int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  g_Boxes.push_back({owner, text, caption, type});
  return IDOK;
}

class FileFunctionTest : public ::testing::Test {
protected:
  FileFunctionTest() : m_Temp(L"quorvel-filefunctions"), m_Folder(m_Temp.Path()) {}
  void SetUp() override {
    CreateDirectoryW((m_Folder + L"\\sub").c_str(), nullptr);
    m_Previous = SetOutputMessageBox(&RecordBox);
    g_Boxes.clear();
  }
  void TearDown() override { SetOutputMessageBox(m_Previous); }
  void Put(const std::wstring& name, const std::string& bytes) { m_Temp.Write(name, bytes); }
  std::string Bytes(const std::wstring& name) { return m_Temp.Read(name); }
  // Processes the template from a string; the error text, empty on success.
  std::wstring Run(CProcessingContext& context, const std::wstring& text, std::wstring& result) {
    CStringContentSource source(text);
    CStringContentDest dest(&result);
    return context.ProcessTemplate(source, dest, false).GetErrorText();
  }

  TempFolder m_Temp;
  const std::wstring m_Folder;
  OutputMessageBoxFunction m_Previous = nullptr;
};

TEST_F(FileFunctionTest, ScreenShowsTheContentCaptionedWithoutOwner) {
  CCurDirChanger changer(m_Folder);
  CProcessingContext context;
  std::wstring result;
  ASSERT_EQ(Run(context, L"[<# output content:\"line 1\nline \"\"2\"\"\" screen #>]", result), L"");
  EXPECT_EQ(result, L"[]");
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].owner, HWND(nullptr));
  EXPECT_EQ(g_Boxes[0].text, L"line 1\nline \"2\"");
  EXPECT_EQ(g_Boxes[0].caption, L"Quorvel - intermediate output");
  EXPECT_EQ(g_Boxes[0].type, UINT(MB_OK));

  // A value given with the flag is never evaluated; functionresult passes the text on.
  g_Boxes.clear();
  ASSERT_EQ(Run(context, L"<# output content:\"x\" screen:nosuch functionresult #>", result), L"");
  EXPECT_EQ(result, L"x");
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].text, L"x");

  g_Boxes.clear();
  ASSERT_EQ(Run(context, L"<# output content:\"x\" file:\"a.txt\" #>", result), L"");
  EXPECT_TRUE(g_Boxes.empty());
  EXPECT_EQ(Bytes(L"a.txt"), "x");
}

TEST_F(FileFunctionTest, ScreenIsShownAlsoWhenAFileCannotBeWritten) {
  CCurDirChanger changer(m_Folder);
  CProcessingContext context;
  std::wstring result;
  std::wstring error =
      Run(context, L"<# output file:\"nofolder\\a.txt\" file:\"b.txt\" content:\"c\" screen #>",
          result);
  std::wstring expected = L"- Cannot write to file \"" + m_Folder + L"\\nofolder\\a.txt\"";
  EXPECT_EQ(error.substr(0, error.find(L"\r\n", 2)), L"\r\n" + expected);
  EXPECT_NE(
      error.find(
          L"- Error processing function \"output\" at line 1, column 4, re-processed content"),
      std::wstring::npos);
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].text, L"c");
  EXPECT_EQ(Bytes(L"b.txt"), "(missing)");  // the files after the failing one are not touched

  // An error in an argument comes before the box: none is shown.
  g_Boxes.clear();
  EXPECT_NE(Run(context, L"<# output content:nosuch screen #>", result), L"");
  EXPECT_TRUE(g_Boxes.empty());
}

// Errors of reading and writing name the resolved path.
TEST_F(FileFunctionTest, FileErrorsNameTheResolvedPath) {
  CCurDirChanger changer(m_Folder);
  CProcessingContext context;
  std::wstring result;
  EXPECT_EQ(Run(context, L"<# input file:\"missing.txt\" #>", result),
            L"\r\n- Cannot read from file \"" + m_Folder +
                L"\\missing.txt\"\r\n"
                L"- Error processing function \"input\" at line 1, column 4, re-processed content");
  EXPECT_EQ(
      Run(context, L"x<# process file:\"sub\\missing.txt\" #>", result),
      L"\r\n- Cannot read from file \"" + m_Folder +
          L"\\sub\\missing.txt\"\r\n"
          L"- Error processing function \"process\" at line 1, column 5, re-processed content");
  // The ANSI code page cannot hold the Thai letter: with "ascii" given nothing is written.
  EXPECT_EQ(
      Run(context,
          L"<# output file:\"a.txt\" file:\"b.txt\" content:\"\u0e01\" fileencoding:\"ascii\" #>",
          result),
      L"\r\n- Content to write to file \"" + m_Folder +
          L"\\a.txt\" not representable in ASCII encoding\r\n"
          L"- Error processing function \"output\" at line 1, column 4, re-processed content");
  EXPECT_EQ(Bytes(L"a.txt"), "(missing)");
  EXPECT_EQ(Bytes(L"b.txt"), "(missing)");
}

TEST_F(FileFunctionTest, SeamPutsMessageBoxBack) {
  EXPECT_EQ(SetOutputMessageBox(nullptr), &RecordBox);
  EXPECT_EQ(SetOutputMessageBox(&RecordBox), &MessageBoxW);
}

TEST_F(FileFunctionTest, PathsResolveAgainstTheBasePath) {
  Put(L"sub\\a.txt", "in sub");
  CCurDirChanger changer(m_Folder);
  CProcessingContext context;
  std::wstring result;
  // No base path: one leading backslash drops and the rest is relative.
  ASSERT_EQ(Run(context, L"<# input file:\"\\sub\\a.txt\" #>", result), L"");
  EXPECT_EQ(result, L"in sub");
  context.SetBasePath(m_Folder + L"\\sub\\\\");
  ASSERT_EQ(Run(context, L"<# input file:\"\\a.txt\" #>", result), L"");
  EXPECT_EQ(result, L"in sub");
  ASSERT_EQ(Run(context, L"<# output file:\"\\b.txt\" content:\"via base\" #>", result), L"");
  EXPECT_EQ(Bytes(L"sub\\b.txt"), "via base");
  // "_CurrentInFile" gives the base when "_BasePath" is empty.
  context.SetBasePath(L"");
  context.GetParams()
      .GetRoot()
      .FindChildByName(L"_CurrentInFile", true)
      ->SetValue(m_Folder + L"\\sub\\in.txt");
  ASSERT_EQ(Run(context, L"<# process file:\"\\a.txt\" #>", result), L"");
  EXPECT_EQ(result, L"in sub");
  // An absolute path is taken as it stands: paths are not confined to any folder.
  context.GetParams().GetRoot().FindChildByName(L"_CurrentInFile", true)->SetValue(L"");
  ASSERT_EQ(Run(context, L"<# input file:\"" + m_Folder + L"\\sub\\a.txt\" #>", result), L"");
  EXPECT_EQ(result, L"in sub");
}

// A processed template file runs in its own folder: its relative paths resolve there, and
// the folder and the built-in parameters are back afterwards.
TEST_F(FileFunctionTest, ProcessedFileRunsInItsFolder) {
  Put(L"sub\\a.txt", "A");
  Put(L"sub\\t.txt", "<# input file:\"a.txt\" #>|<# output file:\"b.txt\" content:\"B\" #>");
  Put(L"a.txt", "top");
  CCurDirChanger changer(m_Folder);
  CProcessingContext context;
  std::wstring result;
  ASSERT_EQ(Run(context, L"<# process file:\"sub\\t.txt\" #>/<# input file:\"a.txt\" #>", result),
            L"");
  EXPECT_EQ(result, L"A|/top");
  EXPECT_EQ(Bytes(L"sub\\b.txt"), "B");
  EXPECT_EQ(Bytes(L"b.txt"), "(missing)");
  EXPECT_EQ(context.GetParams().GetRoot().GetChildValue(L"_CurrentFile"), L"");
}

}  // namespace
