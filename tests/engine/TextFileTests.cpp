#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/TextFile.h"
#include "foundation/CurDirChanger.h"
#include "tests/common/AnsiCodePage.h"
#include "tests/common/TempFolder.h"

using namespace NQuorvel;

namespace {

class TextFileTest : public ::testing::Test {
protected:
  TextFileTest() : m_Temp(L"quorvel-textfile"), m_Folder(m_Temp.Path()) {}
  std::wstring Path(const wchar_t* name) const { return m_Temp.Path(name); }
  std::string Bytes(const wchar_t* name) const { return m_Temp.Read(name); }
  void Put(const wchar_t* name, const std::string& bytes) { m_Temp.Write(name, bytes); }
  // Must stay declared before m_Folder, which is initialised from it; members are built in order
  // of declaration.
  TempFolder m_Temp;
  const std::wstring m_Folder;
};

TEST(TextFile, ParseEncodingName) {
  uint32_t type = 7;
  bool given = true;
  // "auto" is a valid word that names no type: given turns false and the type keeps its earlier 7.
  EXPECT_TRUE(ParseEncodingName(L"AUTO", type, given));
  EXPECT_FALSE(given);
  EXPECT_EQ(type, 7u);
  struct {
    const wchar_t* word;
    uint32_t type;
  } cases[] = {{L"ascii", 0}, {L"UTF8", 1}, {L"utf16", 2}, {L"Utf16LE", 2}, {L"UTF16BE", 3}};
  for (auto& c : cases) {
    given = false;
    EXPECT_TRUE(ParseEncodingName(c.word, type, given));
    EXPECT_TRUE(given);
    EXPECT_EQ(type, c.type);
  }
  type = 1;
  // An unknown word leaves both outputs as they were, so a caller can keep the previous setting.
  EXPECT_FALSE(ParseEncodingName(L"latin1", type, given));
  EXPECT_TRUE(given);
  EXPECT_EQ(type, 1u);
}

TEST(TextFile, ResolvePath) {
  // One leading backslash means "below the base", and backslashes at the end of the base do not
  // double up in the result. Two leading backslashes mark a network path, which is left alone.
  for (const wchar_t* base : {L"C:\\work", L"C:\\work\\", L"C:\\work\\\\"})
    EXPECT_EQ(ResolvePath(L"\\x.txt", base), L"C:\\work\\x.txt") << base;
  EXPECT_EQ(ResolvePath(L"\\out\\a.txt", L"C:\\work"), L"C:\\work\\out\\a.txt");
  EXPECT_EQ(ResolvePath(L"D:\\abs.txt", L"C:\\work"), L"D:\\abs.txt");
  EXPECT_EQ(ResolvePath(L"\\\\server\\share\\a.txt", L"C:\\work"), L"\\\\server\\share\\a.txt");
  // The current folder steps in twice: in place of an empty base, and for a plain relative name,
  // which ignores the base altogether.
  CCurDirChanger here(L"C:\\windows");
  EXPECT_EQ(ResolvePath(L"\\x.txt", L""), L"C:\\windows\\x.txt");
  EXPECT_EQ(ResolvePath(L"a.txt", L"C:\\work"), L"C:\\windows\\a.txt");
}

TEST_F(TextFileTest, RoundTripsInEveryEncoding) {
  std::wstring text = L"A\u00e9\u20ac\r\nz";
  // The ANSI code page's row: letters it holds, in the bytes the system gives them.
  const std::wstring ansiText = L"A" + AnsiSampleLetters() + L"\r\nz";
  struct {
    uint32_t type;
    bool bom;
    std::string bytes;
  } cases[] = {
      {1, true,
       "\xEF\xBB\xBF"
       "A\xC3\xA9\xE2\x82\xAC\r\nz"},
      {1, false, "A\xC3\xA9\xE2\x82\xAC\r\nz"},
      {2, true,
       std::string("\xFF\xFE"
                   "A\0\xE9\0\xAC\x20\r\0\n\0z\0",
                   14)},
      {2, false, std::string("A\0\xE9\0\xAC\x20\r\0\n\0z\0", 12)},
      {3, true, std::string("\xFE\xFF\0A\0\xE9\x20\xAC\0\r\0\n\0z", 14)},
      {3, false, std::string("\0A\0\xE9\x20\xAC\0\r\0\n\0z", 12)},
      {0, false, SystemAnsiBytes(ansiText)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.bom);
    if (c.type == kEncodingAscii) text = ansiText;
    ASSERT_FALSE(
        WriteTextFile(Path(L"a.txt"), text, CTextEncoding(c.type, c.bom), true).IsNotEmpty());
    EXPECT_EQ(Bytes(L"a.txt"), c.bytes);
    // Read back with the type given, and (where a mark tells it) detected.
    std::wstring back;
    CTextEncoding given(c.type, false);
    ASSERT_FALSE(ReadTextFile(Path(L"a.txt"), back, false, given, true).IsNotEmpty());
    EXPECT_EQ(back, text);
    EXPECT_EQ(given.hasBom, c.bom);
    if (c.bom) {
      CTextEncoding detected;
      ASSERT_FALSE(ReadTextFile(Path(L"a.txt"), back, false, detected, false).IsNotEmpty());
      EXPECT_EQ(back, text);
      EXPECT_EQ(detected.type, c.type);
      EXPECT_TRUE(detected.detected);
    }
  }
}

// A text longer than the pieces it is written in comes out as the whole-text conversion
// gives it, in every encoding: a surrogate pair across the end of a piece, and a surrogate
// without its partner there, included.
TEST_F(TextFileTest, LongTextsAreWrittenWhole) {
  // After 65,535 letters the first half of the pair is unit 65,536 and the second is unit 65,537,
  // so a piece of 65,536 units would end between them.
  std::wstring pairAtEnd(65535, L'a');
  pairAtEnd += L"\U0001F600\u00e9";
  std::wstring loneAtEnd(65535, L'b');
  loneAtEnd += wchar_t(0xD83D);
  loneAtEnd += L"c\u00e9";
  std::wstring mixed;
  // Every third step adds a pair and the others three single units, 186,666 units in all. The
  // cycle of eight units mixes characters of one, two, three and four UTF-8 bytes.
  for (int i = 0; i < 70000; ++i) mixed += i % 3 ? L"x\u00e9\u4e2d" : L"\U0001F600";
  for (const std::wstring* text : {&pairAtEnd, &loneAtEnd, &mixed}) {
    for (uint32_t type : {kEncodingUtf8, kEncodingUtf16, kEncodingUtf16BE}) {
      for (bool bom : {false, true}) {
        SCOPED_TRACE(text->size() * 100 + type * 10 + bom);
        ASSERT_FALSE(
            WriteTextFile(Path(L"a.txt"), *text, CTextEncoding(type, bom), true).IsNotEmpty());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole file content.
        EXPECT_TRUE(Bytes(L"a.txt") == WideToMultiByte(*text, type, bom).bytes);
      }
    }
    // Not held by the ANSI code page: UTF-8 with a mark.
    ASSERT_FALSE(WriteTextFile(Path(L"a.txt"), *text, CTextEncoding(), false).IsNotEmpty());
    EXPECT_TRUE(Bytes(L"a.txt") == WideToMultiByte(*text, kEncodingUtf8, true).bytes);
  }
}

TEST_F(TextFileTest, AnsiLossFallsBackToUtf8UnlessGiven) {
  const std::wstring text = L"a\u0101b";  // a-macron is not in code page 1252
  // With the encoding not fixed by the caller, a character the code page lacks switches the file
  // to UTF-8 with a mark instead of being lost.
  ASSERT_FALSE(WriteTextFile(Path(L"a.txt"), text, CTextEncoding(), false).IsNotEmpty());
  EXPECT_EQ(Bytes(L"a.txt"),
            "\xEF\xBB\xBF"
            "a\xC4\x81"
            "b");
  Put(L"b.txt", "old");
  // The same text with the encoding fixed is an error, and it is raised before the existing file
  // is touched: "old" is still there afterwards.
  CErrorText error = WriteTextFile(Path(L"b.txt"), text, CTextEncoding(), true);
  EXPECT_EQ(error.GetErrorText(), L"\r\n- Content to write to file \"" + Path(L"b.txt") +
                                      L"\" not representable in ASCII encoding");
  EXPECT_EQ(Bytes(L"b.txt"), "old");
}

TEST_F(TextFileTest, ReadFailures) {
  std::wstring text = L"x";
  CTextEncoding encoding;
  // Passing true accepts a missing file as empty text, and the previous "x" is cleared. The next
  // read passes false and gets an error for the same path.
  EXPECT_FALSE(ReadTextFile(Path(L"a.txt"), text, true, encoding, false).IsNotEmpty());
  EXPECT_EQ(text, L"");
  EXPECT_EQ(ReadTextFile(Path(L"a.txt"), text, false, encoding, false).GetErrorText(),
            L"\r\n- Cannot read from file \"" + Path(L"a.txt") + L"\"");
  // A folder exists but cannot be read as a file, even when missing files are skipped.
  EXPECT_TRUE(ReadTextFile(m_Folder, text, true, encoding, false).IsNotEmpty());
  // With "utf8" given, a UTF-16 mark is not skipped: the bytes are decoded as UTF-8.
  Put(L"a.txt",
      "\xFF\xFE"
      "A");
  CTextEncoding utf8(1, false);
  ASSERT_FALSE(ReadTextFile(Path(L"a.txt"), text, false, utf8, true).IsNotEmpty());
  // Neither FF nor FE can occur in UTF-8, so each becomes one replacement character, followed by
  // the "A".
  EXPECT_EQ(text, L"\uFFFD\uFFFDA");
  Put(L"a.txt", "");
  CTextEncoding none;
  EXPECT_FALSE(ReadTextFile(Path(L"a.txt"), text, false, none, false).IsNotEmpty());
  EXPECT_EQ(text, L"");
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldFile) {
  Put(L"a.txt", "old");
  // Another program holds the file open and lets nobody replace it.
  HANDLE lock =
      CreateFileW(Path(L"a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  CErrorText error = WriteTextFile(Path(L"a.txt"), L"new", CTextEncoding(1, false), true);
  CloseHandle(lock);
  EXPECT_EQ(error.GetErrorText(), L"\r\n- Cannot write to file \"" + Path(L"a.txt") + L"\"");
  EXPECT_EQ(Bytes(L"a.txt"), "old");
  EXPECT_TRUE(WriteTextFile(m_Folder + L"\\missing\\x.txt", L"new", CTextEncoding(1, false), true)
                  .IsNotEmpty());
}

}  // namespace
