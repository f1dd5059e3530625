#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/INIFile.h"
#include "tests/common/AnsiCodePage.h"
#include "tests/common/TempFolder.h"

// A byte string from a literal that may hold NULs.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

namespace {

// A fresh folder under the temporary folder for the files of one test, removed at the end.
class IniFileTest : public testing::Test {
protected:
  IniFileTest() : m_Temp(L"QuorvelIni") {}

  std::wstring Path(const wchar_t* name) const { return m_Temp.Path(name); }

  // An ASSERT leaves only this helper, so after a failed write the test itself goes on.
  void Write(const wchar_t* name, const std::string& bytes) {
    ASSERT_TRUE(m_Temp.Write(name, bytes));
  }

  std::string Read(const wchar_t* name) const { return m_Temp.Read(name); }

  // Lists the whole folder, so a temporary file left behind by Save would show up.
  std::vector<std::wstring> Files() const { return FolderEntries(m_Temp.Path()); }

  TempFolder m_Temp;
};

// The model as one text, for comparisons: the file text of Save.
std::wstring Text(const CINIFile& file) { return file.ToText(); }

std::wstring Parsed(const std::wstring& text) {
  CINIFile file;
  file.Parse(text);
  return file.ToText();
}

TEST(IniKey, OnlyAToZFold) {
  EXPECT_EQ(MakeIniKey(L"PositionXDlg0"), L"positionxdlg0");
  // Lower-casing by the full Unicode rules would change both of these letters.
  EXPECT_EQ(MakeIniKey(L"\u00C4rger\u0130"), L"\u00C4rger\u0130");
  EXPECT_EQ(MakeIniKey(static_cast<const wchar_t*>(nullptr)), L"");
}

TEST(IniLines, SplitAtBreakRunsTrimmedWithoutEmptyLines) {
  // A run of CR, LF and blanks acts as one break, and a lone CR breaks too; the blank inside b c
  // stays.
  EXPECT_EQ(SplitLines(L"\r\n a\t\r\r\n\n\t \nb c\rd"),
            (std::vector<std::wstring>{L"a", L"b c", L"d"}));
  EXPECT_TRUE(SplitLines(L" \t\r\n").empty());
  EXPECT_EQ(TrimBlanks(L" \t x y\t "), L"x y");
  EXPECT_EQ(TrimBlanks(L"\u3000x\u3000"), L"\u3000x\u3000");  // only spaces and tabs
}

TEST(IniParse, LinesOfTheFileFormat) {
  // model is what ToText gives: CR LF breaks, one blank line between sections and no break at the
  // end.
  struct Case {
    const wchar_t* text;
    const wchar_t* model;
  } cases[] = {
      // The last value wins; the name stays as first written; blanks around are cut.
      {L"[Main]\r\nKey = A b \r\nkey=c", L"[Main]\r\nKey=c"},
      {L"[ Main ]\nx=1\n[main]\ny=2", L"[Main]\r\nx=1\r\ny=2"},
      // Too short or unclosed headers are no headers; "[ ]" names the empty section.
      {L"[]\n[\n[ ]\nk=v", L"[]\r\nk=v"},
      {L"[a]\n[b=1", L"[a]\r\n[b=1"},
      // "=x" is ignored, "k=" is kept empty; further "=" belong to the value.
      {L"[s]\n=x\nk=\nlink = a=b = c ", L"[s]\r\nk=\r\nlink=a=b = c"},
      // No comments: a semicolon starts a name. Lines before any header are dropped.
      {L"lost=1\n[s]\n;note=kept\nnoequals", L"[s]\r\n;note=kept"},
      // Key order, not file order, for sections and settings.
      {L"[b]\nZ=1\na=2\n[A]\nm=3", L"[A]\r\nm=3\r\n\r\n[b]\r\na=2\r\nZ=1"},
      {L"", L""},
      {L"\r\n\r\n", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.model) << c.text;
}

TEST(IniParse, HeaderWithBlankNameIsWrittenAsEmptyAndIgnoredWhenReadAgain) {
  std::wstring once = Parsed(L"[ ]\nk=v\n[x]\ny=1");
  // The header is written as two characters, too short to be read as a header again. On the second
  // pass k=v therefore stands before the first header and is dropped.
  EXPECT_EQ(once, L"[]\r\nk=v\r\n\r\n[x]\r\ny=1");
  EXPECT_EQ(Parsed(once), L"[x]\r\ny=1");
}

TEST(IniSection, TextInTheThreeModes) {
  CINIFile file;
  CINISection* a = file.GetSection(L"a", true);
  a->GetSetting(L"k", true)->SetValue(L"1");
  a->GetSetting(L"J", true)->SetValue(L"x");
  file.GetSection(std::wstring(L"b"), true)->GetSetting(L"m", true)->SetLong(2);
  EXPECT_EQ(a->ToText(2), L"[a]\r\nJ=x\r\nk=1");
  EXPECT_EQ(a->ToText(1), L"J=x\r\nk=1");
  // The length is given because the constructor from a bare pointer would stop at the first NUL:
  // two settings of three characters and a NUL each make 8.
  EXPECT_EQ(a->ToText(0), std::wstring(L"J=x\0k=1\0", 8));
  EXPECT_EQ(file.ToText(), L"[a]\r\nJ=x\r\nk=1\r\n\r\n[b]\r\nm=2");
  CINISection empty(L"E");
  EXPECT_EQ(empty.ToText(2), L"[E]");
  EXPECT_EQ(empty.ToText(1), L"");
}

TEST(IniSection, LookupsCreateOnlyWhenAskedAndDeleteAll) {
  CINIFile file;
  // A lookup without creation gives null and leaves no section behind, as the next line checks.
  EXPECT_EQ(file.GetSection(L"Dialogs", false), static_cast<CINISection*>(nullptr));
  EXPECT_FALSE(file.HasSection(L"dialogs"));
  CINISection* section = file.GetSection(L"Dialogs", true);
  EXPECT_EQ(file.GetSection(L"DIALOGS", false), section);
  EXPECT_EQ(section->GetName(), L"Dialogs");
  EXPECT_TRUE(file.HasSection(std::wstring(L"dIaLoGs")));
  CINISetting* setting = section->GetSetting(L"SizeX", true);
  EXPECT_EQ(section->GetSetting(L"sizex", true), setting);
  EXPECT_EQ(setting->GetName(), L"SizeX");
  EXPECT_TRUE(section->HasSetting(L"SIZEX"));
  EXPECT_FALSE(section->HasSetting(L"SizeY"));
  EXPECT_EQ(section->GetSetting(L"SizeY", false), static_cast<CINISetting*>(nullptr));
  section->DeleteAllSettings();
  EXPECT_FALSE(section->HasSetting(L"SizeX"));
  EXPECT_EQ(section->ToText(2), L"[Dialogs]");
}

TEST(IniSetting, TypedGettersGiveTheDefaultForAnEmptyValue) {
  // A new setting has an empty value, so the getters fall back to their argument.
  CINISetting s(L"k");
  EXPECT_EQ(s.GetValue(L"def"), L"def");
  EXPECT_EQ(s.GetValue(std::wstring(L"d2")), L"d2");
  EXPECT_EQ(s.GetLong(-7), -7);
  EXPECT_EQ(s.GetULong(7u), 7u);
  EXPECT_EQ(s.GetInt64(-8), -8);
  EXPECT_EQ(s.GetUInt64(8u), 8u);
  EXPECT_EQ(s.GetDouble(1.5), 1.5);
  EXPECT_TRUE(s.GetBool(true));
  EXPECT_FALSE(s.GetBool(false));

  s.SetValue(L"abc");
  EXPECT_EQ(s.GetValue(L"def"), L"abc");
  EXPECT_EQ(s.GetLong(-7), 0);  // not a number: 0, not the default
  s.SetValue(L" -42xyz");
  EXPECT_EQ(s.GetLong(0), -42);
  s.SetValue(L"-9223372036854775808");
  EXPECT_EQ(s.GetInt64(0), INT64_MIN);
  s.SetValue(L"18446744073709551615");
  EXPECT_EQ(s.GetUInt64(0), UINT64_MAX);
  s.SetValue(L"4294967295");
  EXPECT_EQ(s.GetULong(0), 4294967295ul);
  s.SetValue(L"2.25");
  EXPECT_EQ(s.GetDouble(0), 2.25);
  s.SetValue(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(s.GetValue(L"empty"), L"empty");
}

TEST(IniSetting, BoolByTheFirstCharacter) {
  // Only the first character counts, so 10 is yes and 01 is no. The value is not trimmed either: a
  // leading blank falls to the default, as does on.
  const wchar_t* yes[] = {L"y", L"Yes", L"t", L"True", L"1", L"10"};
  const wchar_t* no[] = {L"n", L"No", L"f", L"False", L"0", L"01"};
  const wchar_t* other[] = {L"x", L" y", L"2", L"-1", L"on"};
  CINISetting s(L"b");
  // The default passed is the opposite of the expected answer, so a value that is not understood
  // would fail.
  for (const wchar_t* v : yes) {
    s.SetValue(v);
    EXPECT_TRUE(s.GetBool(false)) << v;
  }
  for (const wchar_t* v : no) {
    s.SetValue(v);
    EXPECT_FALSE(s.GetBool(true)) << v;
  }
  for (const wchar_t* v : other) {
    s.SetValue(v);
    EXPECT_TRUE(s.GetBool(true)) << v;
    EXPECT_FALSE(s.GetBool(false)) << v;
  }
}

TEST(IniSetting, SettersWriteDecimalAndFixedForms) {
  CINISetting s(L"k");
  // Written as a difference because 2147483648 does not fit a 32-bit long, so its negation would
  // not be a plain long.
  s.SetLong(-2147483647 - 1);
  EXPECT_EQ(s.GetValue(L""), L"-2147483648");
  s.SetULong(4294967295ul);
  EXPECT_EQ(s.GetValue(L""), L"4294967295");
  s.SetInt64(INT64_MIN);
  EXPECT_EQ(s.GetValue(L""), L"-9223372036854775808");
  s.SetUInt64(UINT64_MAX);
  EXPECT_EQ(s.GetValue(L""), L"18446744073709551615");
  s.SetDouble(0.5);
  EXPECT_EQ(s.GetValue(L""), L"0.50000000");
  s.SetDouble(-1e20);
  EXPECT_EQ(s.GetValue(L""), L"-100000000000000000000.00000000");
  s.SetDouble(1.7976931348623157e308);  // the largest double fits
  // 309 digits before the point, then the point and eight decimals: 318 characters.
  EXPECT_EQ(s.GetValue(L"").size(), 309u + 9u);
  s.SetBool(true);
  EXPECT_EQ(s.GetValue(L""), L"y");
  s.SetBool(false);
  EXPECT_EQ(s.GetValue(L""), L"n");
}

TEST_F(IniFileTest, ReadsEveryEncodingByItsMarkWithAnyDefault) {
  const std::string utf16le = BYTES("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\xE9\0 \0");
  const std::string utf16be = BYTES("\xFE\xFF\0[\0s\0]\0\r\0\n\0k\0=\0\xE9");
  const std::string utf8("\xEF\xBB\xBF[s]\r\nk=\xC3\xA9");
  const std::wstring ansiText = L"[s]\r\nk=" + AnsiSampleLetters();  // é first under 1252
  const std::string ansi = SystemAnsiBytes(ansiText);
  struct Case {
    const std::string* bytes;
    uint32_t defaultType;
    uint32_t type;
    bool bom;
  } cases[] = {
      {&utf16le, kEncodingAscii, kEncodingUtf16, true},
      {&utf16le, kEncodingUtf8, kEncodingUtf16, true},
      {&utf16be, kEncodingAscii, kEncodingUtf16BE, true},
      {&utf8, kEncodingUtf16, kEncodingUtf8, true},
      {&ansi, kEncodingAscii, kEncodingAscii, false},
  };
  for (const Case& c : cases) {
    Write(L"enc.ini", *c.bytes);
    CINIFile file;
    EXPECT_TRUE(file.Load(Path(L"enc.ini").c_str(), c.defaultType));
    EXPECT_EQ(Text(file), c.bytes == &ansi ? ansiText : L"[s]\r\nk=\u00E9") << c.type;
    EXPECT_EQ(file.GetEncoding().type, c.type);
    EXPECT_EQ(file.GetEncoding().hasBom, c.bom);
    EXPECT_EQ(file.GetPath(), Path(L"enc.ini"));
  }
}

TEST_F(IniFileTest, Utf16FileIsWrittenBackAsUtf16WithItsMark) {
  Write(L"w.ini", BYTES("\xFF\xFE[\0s\0]\0\n\0k\0=\0\x2D\x4E"));
  CINIFile file;
  ASSERT_TRUE(file.Load(Path(L"w.ini").c_str(), kEncodingAscii));
  file.GetSection(L"s", false)->GetSetting(L"n", true)->SetValue(L"2");
  ASSERT_TRUE(file.Save(nullptr));
  // The input's lone LF comes back as CR LF, since the text is built anew from the model. The
  // literal is split because \0 followed by 2 would be read as one octal escape.
  EXPECT_EQ(Read(L"w.ini"), BYTES("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\x2D\x4E\r\0\n\0n\0=\0"
                                  "2\0"));
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"w.ini"});
}

TEST_F(IniFileTest, LossyOrFailedSaveLeavesTheOldFileAsItWas) {
  Write(L"keep.ini", "[s]\r\nk=old");
  CINIFile file;
  ASSERT_TRUE(file.Load(Path(L"keep.ini").c_str(), kEncodingAscii));
  // Thai: in none of the ANSI code pages the tests run under.
  file.GetSection(L"s", false)->GetSetting(L"k", false)->SetValue(L"\u0E01");
  EXPECT_FALSE(file.Save(nullptr));
  EXPECT_EQ(Read(L"keep.ini"), "[s]\r\nk=old");
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"keep.ini"});
  // UTF-8 holds it.
  EXPECT_TRUE(file.Save(CTextEncoding(kEncodingUtf8, false), nullptr));
  EXPECT_EQ(Read(L"keep.ini"), "[s]\r\nk=\xE0\xB8\x81");

  // A target that is a folder cannot be replaced; the folder and nothing else remain.
  ASSERT_TRUE(CreateDirectoryW(Path(L"dir.ini").c_str(), nullptr));
  SetLastError(0);
  EXPECT_FALSE(file.Save(CTextEncoding(kEncodingUtf8, false), Path(L"dir.ini").c_str()));
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(file.GetPath(), Path(L"keep.ini"));  // a failed save keeps the stored path
  // A read-only file stays as it was.
  SetFileAttributesW(Path(L"keep.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  file.GetSection(L"s", false)->GetSetting(L"k", false)->SetValue(L"new");
  EXPECT_FALSE(file.Save(nullptr));
  EXPECT_EQ(Read(L"keep.ini"), "[s]\r\nk=\xE0\xB8\x81");
  std::vector<std::wstring> left = Files();
  EXPECT_EQ(left.size(), 2u);
  // A missing folder, and a file object that never had a path.
  EXPECT_FALSE(file.Save(Path(L"no\\such.ini").c_str()));
  CINIFile pathless;
  EXPECT_FALSE(pathless.Save(nullptr));
}

TEST_F(IniFileTest, SaveToANamedPathStoresItAndReplacesWhatWasThere) {
  Write(L"old.ini", "something else entirely, and longer than what replaces it");
  CINIFile file;
  file.GetSection(L"a", true)->GetSetting(L"k", true)->SetLong(1);
  file.GetSection(L"b", true)->GetSetting(L"m", true)->SetLong(2);
  ASSERT_TRUE(file.Save(CTextEncoding(), Path(L"old.ini").c_str()));
  EXPECT_EQ(file.GetPath(), Path(L"old.ini"));
  EXPECT_EQ(Read(L"old.ini"), "[a]\r\nk=1\r\n\r\n[b]\r\nm=2");
  // Null works here because the save before stored its path, though nothing was loaded.
  ASSERT_TRUE(file.Save(CTextEncoding(kEncodingUtf8, true), nullptr));
  EXPECT_EQ(Read(L"old.ini"), "\xEF\xBB\xBF[a]\r\nk=1\r\n\r\n[b]\r\nm=2");
  CINIFile empty;
  ASSERT_TRUE(empty.Save(CTextEncoding(), Path(L"empty.ini").c_str()));
  EXPECT_EQ(Read(L"empty.ini"), "");
}

TEST_F(IniFileTest, LoadMergesAndAFailedLoadKeepsTheModel) {
  Write(L"one.ini", "[s]\r\na=1\r\nb=1");
  Write(L"two.ini", "\xEF\xBB\xBF[S]\r\nb=2\r\n[t]\r\nc=3");
  CINIFile file;
  ASSERT_TRUE(file.Load(Path(L"one.ini").c_str(), kEncodingAscii));
  // The second load adds to the first: S finds s, b is overwritten, a stays and t is new.
  ASSERT_TRUE(file.Load(Path(L"two.ini").c_str(), kEncodingAscii));
  EXPECT_EQ(Text(file), L"[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nc=3");
  EXPECT_TRUE(file.GetEncoding().hasBom);
  EXPECT_FALSE(file.Load(Path(L"missing.ini").c_str(), kEncodingUtf16));
  // Unlike a failed Save, a failed Load does store the path, so path and encoding now stem from
  // different files.
  EXPECT_EQ(file.GetPath(), Path(L"missing.ini"));
  EXPECT_EQ(file.GetEncoding().type, kEncodingUtf8);  // not read: the record stays
  EXPECT_EQ(Text(file), L"[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nc=3");
}

// Bytes no one meant as an INI file: NULs, lone CRs, unpaired surrogates in UTF-16, an odd
// last byte, very long lines. They load without harm and write back readably.
TEST_F(IniFileTest, DamagedAndLargeFilesLoadWithoutHarm) {
  std::string junk;
  for (int i = 0; i < 70000; ++i) junk += char((i * 7919 + 13) & 0xFF);
  Write(L"junk.ini", "[j]\nk=" + junk);
  CINIFile file;
  // Every byte is a character of 1252 and 1251; in 932 some sequences are invalid, and then
  // the load fails and leaves the model empty.
  std::wstring decoded;
  const bool valid = SystemAnsiText("[j]\nk=" + junk, decoded);
  EXPECT_EQ(file.Load(Path(L"junk.ini").c_str(), kEncodingAscii), valid);
  EXPECT_EQ(file.HasSection(L"j"), valid);

  Write(L"u16.ini", BYTES("\xFF\xFE[\0x\0]\0\n\0k\0=\0\x00\xD8\x00\x00z"));
  CINIFile wide;
  EXPECT_TRUE(wide.Load(Path(L"u16.ini").c_str(), kEncodingAscii));
  EXPECT_EQ(Text(wide), std::wstring(L"[x]\r\nk=\xD800\0", 9));
  EXPECT_TRUE(wide.Save(nullptr));  // UTF-16 keeps every unit as it is

  // Many settings and one long value: read and written back unchanged.
  std::string big = "[big]\r\n";
  for (int i = 0; i < 20000; ++i)
    big += "key" + std::to_string(100000 + i) + "=" + std::to_string(i) + "\r\n";
  big += "long=" + std::string(1 << 20, 'v');
  Write(L"big.ini", big);
  CINIFile large;
  ASSERT_TRUE(large.Load(Path(L"big.ini").c_str(), kEncodingAscii));
  ASSERT_TRUE(large.Save(nullptr));
  EXPECT_EQ(Read(L"big.ini"), big);
  EXPECT_EQ(large.GetSection(L"BIG", false)->GetSetting(L"key119999", false)->GetLong(0), 19999);
}

}  // namespace
