#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/TextEncoding.h"
#include "tests/common/AnsiCodePage.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += char(v);
  return bytes;
}

std::wstring Units(std::initializer_list<int> values) {
  std::wstring text;
  for (int v : values) text += wchar_t(v);
  return text;
}

TEST(TextEncodingRecord, Constructors) {
  CTextEncoding plain;
  EXPECT_EQ(plain.type, kEncodingAscii);
  EXPECT_FALSE(plain.hasBom);
  EXPECT_EQ(plain.bomLength, 0u);
  EXPECT_FALSE(plain.detected);

  struct Case {
    uint32_t type;
    bool withBom;
    uint32_t bomLength;
  } cases[] = {{kEncodingAscii, true, 0},
               {kEncodingUtf8, true, 3},
               {kEncodingUtf8, false, 0},
               {kEncodingUtf16, true, 2},
               {kEncodingUtf16BE, true, 2}};
  for (const Case& c : cases) {
    CTextEncoding e(c.type, c.withBom);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.hasBom, c.withBom);
    EXPECT_EQ(e.bomLength, c.bomLength) << c.type;
    EXPECT_FALSE(e.detected);
  }
}

TEST(TextEncodingRecord, MarkTableAndDisplayNames) {
  EXPECT_EQ(g_ByteOrderMarks[0].length, 0u);
  EXPECT_EQ(std::string((const char*)g_ByteOrderMarks[1].bytes, g_ByteOrderMarks[1].length),
            Bytes({0xEF, 0xBB, 0xBF}));
  EXPECT_EQ(std::string((const char*)g_ByteOrderMarks[2].bytes, g_ByteOrderMarks[2].length),
            Bytes({0xFF, 0xFE}));
  EXPECT_EQ(std::string((const char*)g_ByteOrderMarks[3].bytes, g_ByteOrderMarks[3].length),
            Bytes({0xFE, 0xFF}));
  EXPECT_STREQ(GetEncodingDisplayName(0), L"ASCII");
  EXPECT_STREQ(GetEncodingDisplayName(1), L"UTF-8");
  EXPECT_STREQ(GetEncodingDisplayName(2), L"UTF-16");
  EXPECT_STREQ(GetEncodingDisplayName(3), L"UTF-16 BE");
  EXPECT_STREQ(GetEncodingDisplayName(4), L"");
}

TEST(TextEncodingBom, DetectTakesTheFirstMatchInTypeOrder) {
  struct Case {
    std::string data;
    uint32_t defaultType;
    uint32_t type;
    uint32_t bomLength;
    bool found;
  } cases[] = {
      {Bytes({0xEF, 0xBB, 0xBF, 0x41}), 0, 1, 3, true},
      {Bytes({0xEF, 0xBB, 0xBF}), 2, 1, 3, true},
      {Bytes({0xFE, 0xFF, 0x00, 0x41}), 0, 3, 2, true},
      {Bytes({0xFF, 0xFE, 0x00, 0x00}), 3, 2, 2, true},  // little-endian tried first
      {Bytes({0x41, 0x42}), 2, 2, 0, false},
      {Bytes({0xEF, 0xBB}), 0, 0, 0, false},  // a cut mark is no mark
      {Bytes({0xFE}), 1, 1, 0, false},
      {std::string(), 3, 3, 0, false},
  };
  for (const Case& c : cases) {
    CTextEncoding e = CTextEncoding::DetectBom(c.data, c.defaultType);
    EXPECT_EQ(e.type, c.type) << testing::PrintToString(c.data);
    EXPECT_EQ(e.hasBom, c.found);
    EXPECT_EQ(e.bomLength, c.bomLength);
    EXPECT_EQ(e.detected, c.found);
  }
  // The pointer form looks only at the given length.
  const char* mark = "\xEF\xBB\xBF";
  EXPECT_FALSE(CTextEncoding::DetectBom(mark, 2, 0).hasBom);
  EXPECT_EQ(CTextEncoding::DetectBom(mark, 3, 0).type, kEncodingUtf8);
}

TEST(TextEncodingBom, CheckLooksForTheGivenTypeOnly) {
  struct Case {
    std::string data;
    uint32_t type;
    bool hasBom;
    uint32_t bomLength;
  } cases[] = {
      {Bytes({0xEF, 0xBB, 0xBF, 0x41}), 0, false, 0},  // ASCII has no mark
      {std::string(), 0, false, 0},
      {Bytes({0xEF, 0xBB, 0xBF, 0x41}), 1, true, 3},
      {Bytes({0xFF, 0xFE, 0x41, 0x00}), 1, false, 0},
      {Bytes({0xFF, 0xFE, 0x41, 0x00}), 2, true, 2},
      {Bytes({0xFF, 0xFE, 0x41, 0x00}), 3, false, 0},
      {Bytes({0xFE, 0xFF}), 3, true, 2},
  };
  for (const Case& c : cases) {
    CTextEncoding e = CTextEncoding::CheckBom(c.data, c.type);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.hasBom, c.hasBom) << testing::PrintToString(c.data) << " type " << c.type;
    EXPECT_EQ(e.bomLength, c.bomLength);
    EXPECT_FALSE(e.detected);
  }
}

TEST(TextEncodingEncode, Cases) {
  struct Case {
    std::wstring text;
    uint32_t type;
    bool withBom;
    std::string bytes;
    bool lossy;
  } cases[] = {
      {L"", 1, true, Bytes({0xEF, 0xBB, 0xBF}), false},
      {L"", 1, false, "", false},
      {L"", 0, true, "", false},
      {L"", 3, true, Bytes({0xFE, 0xFF}), false},
      {L"A\u00E9", 1, true, Bytes({0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9}), false},
      {L"\U0001F600", 1, false, Bytes({0xF0, 0x9F, 0x98, 0x80}), false},
      {L"A\u00E9", 2, true, Bytes({0xFF, 0xFE, 0x41, 0x00, 0xE9, 0x00}), false},
      {L"A\u00E9", 2, false, Bytes({0x41, 0x00, 0xE9, 0x00}), false},
      {L"A\u00E9", 3, true, Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0xE9}), false},
      {std::wstring(L"a\0b", 3), 1, false, std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    CEncodeResult r = WideToMultiByte(c.text, c.type, c.withBom);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.bytes, c.bytes) << "type " << c.type;
    EXPECT_EQ(r.lossy, c.lossy);
  }
}

// Characters the ANSI code page lacks must not turn silently into look-alikes: each becomes
// the default character and the result is lossy (1252, 1251 and 932 lack a-macron and Thai).
TEST(TextEncodingEncode, AnsiLossIsReportedNotBestFitted) {
  CEncodeResult r = WideToMultiByte(L"\u0101", -1, kEncodingAscii, false);  // best fit: "a"
  EXPECT_TRUE(r.success);
  EXPECT_TRUE(r.lossy);
  EXPECT_EQ(r.bytes, "?");
  r = WideToMultiByte(L"x\u0101y\u0E01", -1, kEncodingAscii, false);
  EXPECT_TRUE(r.success);
  EXPECT_TRUE(r.lossy);
  EXPECT_EQ(r.bytes, "x?y?");
  // The same text is never lossy in UTF-8.
  r = WideToMultiByte(L"x\u0101y\u4E2D", -1, kEncodingUtf8, true);
  EXPECT_TRUE(r.success);
  EXPECT_FALSE(r.lossy);
  EXPECT_EQ(r.bytes, Bytes({0xEF, 0xBB, 0xBF, 'x', 0xC4, 0x81, 'y', 0xE4, 0xB8, 0xAD}));
}

TEST(TextEncodingEncode, PointerAndRecordForms) {
  CTextEncoding utf8(kEncodingUtf8, true);
  EXPECT_EQ(WideToMultiByte(L"ab\0c", -1, utf8).bytes, Bytes({0xEF, 0xBB, 0xBF, 'a', 'b'}));
  EXPECT_EQ(WideToMultiByte(L"ab\0c", 4, kEncodingAscii, false).bytes, std::string("ab\0c", 4));
  EXPECT_EQ(WideToMultiByte(L"abc", 2, kEncodingUtf16BE, false).bytes, Bytes({0, 'a', 0, 'b'}));
  EXPECT_EQ(WideToMultiByte(std::wstring(L"ab"), CTextEncoding(kEncodingUtf16, false)).bytes,
            Bytes({'a', 0, 'b', 0}));
  CEncodeResult r = WideToMultiByte(nullptr, -1, kEncodingUtf8, true);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.bytes, Bytes({0xEF, 0xBB, 0xBF}));
}

// Sizes whose worst-case output the system call cannot take fail before any data is read.
TEST(TextEncodingEncode, HugeAndUnknownInputsFailCleanly) {
  const wchar_t text[] = L"abc";
  for (uint32_t type : {kEncodingAscii, kEncodingUtf8}) {
    CEncodeResult r = WideToMultiByte(text, ptrdiff_t(INT_MAX / 4), type, true);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.bytes.empty());
    CDecodeResult d = MultiByteToWide("abc", ptrdiff_t(INT_MAX / 3 + 1), type);
    EXPECT_FALSE(d.success);
    EXPECT_TRUE(d.text.empty());
  }
  EXPECT_FALSE(WideToMultiByte(L"a", -1, 4, false).success);
  EXPECT_FALSE(MultiByteToWide("a", -1, 4).success);
}

TEST(TextEncodingDecode, Cases) {
  struct Case {
    std::string bytes;
    uint32_t type;
    size_t skip;
    std::wstring text;
  } cases[] = {
      {Bytes({0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9}), 1, 3, L"A\u00E9"},
      {Bytes({0xF0, 0x9F, 0x98, 0x80}), 1, 0, L"\U0001F600"},
      {Bytes({0x41, 0xFF, 0x42}), 1, 0, L"A\uFFFDB"},  // invalid UTF-8 is replaced
      {Bytes({0x41, 0x00, 0x42}), 2, 0, L"A"},         // a last odd byte is ignored
      {Bytes({0x00, 0x41, 0x00, 0x42}), 3, 0, L"AB"},
      {Bytes({0x41, 0x42}), 1, 2, L""},  // skip equal to the length
      {Bytes({0x41, 0x42}), 2, 5, L""},
      {std::string(), 0, 0, L""},
      {std::string("a\0b", 3), 0, 0, std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    CDecodeResult r = MultiByteToWide(c.bytes, c.type, c.skip);
    EXPECT_TRUE(r.success) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.text, c.text) << testing::PrintToString(c.bytes) << " type " << c.type;
  }
}

TEST(TextEncodingDecode, RecordSkipsItsMark) {
  std::string data = Bytes({0xFF, 0xFE, 0x41, 0x00});
  CTextEncoding found = CTextEncoding::DetectBom(data, kEncodingAscii);
  ASSERT_TRUE(found.detected);
  CDecodeResult r = MultiByteToWide(data, found);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.text, L"A");
  EXPECT_EQ(MultiByteToWide(data.data(), ptrdiff_t(data.size()), found).text, L"A");
  // A UTF-8 record for data that starts with FF FE skips nothing.
  CTextEncoding utf8 = CTextEncoding::CheckBom(data, kEncodingUtf8);
  r = MultiByteToWide(data, utf8);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.text, std::wstring(L"\uFFFD\uFFFDA\0", 4));
}

TEST(TextEncodingDecode, LengthMinusOneStopsAtTheTerminator) {
  EXPECT_EQ(MultiByteToWide("ab\0c", -1, kEncodingUtf8).text, L"ab");
  EXPECT_EQ(MultiByteToWide("\xEF\xBB\xBF"
                            "ab",
                            -1, kEncodingUtf8, 3)
                .text,
            L"ab");
  // Wide data ends at a NUL unit, counted from the skipped start.
  std::string le = Bytes({0xFF, 0xFE, 'A', 0x00, 0x00, 'B', 0x00, 0x00});
  EXPECT_EQ(MultiByteToWide(le.c_str(), -1, kEncodingUtf16, 2).text, std::wstring(L"A\u4200"));
  std::string be = Bytes({0x00, 'A', 0x01, 0x00, 0x00, 0x00, 0x00, 'B'});
  EXPECT_EQ(MultiByteToWide(be.c_str(), -1, kEncodingUtf16BE).text, L"A\u0100");
  CDecodeResult r = MultiByteToWide("", -1, kEncodingAscii);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.text, L"");
}

TEST(TextEncodingDecode, RoundTrips) {
  std::wstring text(L"plain, \u00E9\u20AC, \U0001F600, \u4E2D\r\n");
  for (uint32_t type : {kEncodingUtf8, kEncodingUtf16, kEncodingUtf16BE}) {
    CEncodeResult e = WideToMultiByte(text, type, true);
    ASSERT_TRUE(e.success);
    CTextEncoding found = CTextEncoding::DetectBom(e.bytes, kEncodingAscii);
    EXPECT_EQ(found.type, type);
    CDecodeResult d = MultiByteToWide(e.bytes, found);
    EXPECT_TRUE(d.success);
    EXPECT_EQ(d.text, text) << "type " << type;
  }
  // Every unit survives UTF-16 big-endian, whatever its bytes.
  std::wstring units;
  for (int u = 1; u < 0x10000; u += 7) units += wchar_t(u);
  EXPECT_EQ(
      MultiByteToWide(WideToMultiByte(units, kEncodingUtf16BE, false).bytes, kEncodingUtf16BE).text,
      units);
}

// The system's own conversions, with buffers of the worst-case size.
std::wstring SystemDecodeUtf8(const std::string& bytes) {
  std::wstring text(bytes.size() + 1, L'\0');
  int count =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], int(text.size()));
  text.resize(count > 0 ? size_t(count) : 0);
  return text;
}

std::string SystemEncodeUtf8(const std::wstring& text) {
  std::string bytes(4 * text.size() + 1, '\0');
  int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0],
                                  int(bytes.size()), nullptr, nullptr);
  bytes.resize(count > 0 ? size_t(count) : 0);
  return bytes;
}

// Every UTF-8 text decodes as the system decodes it: the edges of each sequence length, the
// forms that are not UTF-8 (overlong, surrogates, above U+10FFFF, cut short, stray
// continuation bytes), and sequences right before, at and after the end of an eight-byte
// run of ASCII.
TEST(TextEncodingDecode, Utf8AsTheSystemDecodesIt) {
  const std::string run = "abcdefgh";
  const std::string cases[] = {
      Bytes({0x7F}),
      Bytes({0xC2, 0x80}),
      Bytes({0xDF, 0xBF}),
      Bytes({0xE0, 0xA0, 0x80}),
      Bytes({0xEF, 0xBF, 0xBF}),
      Bytes({0xED, 0x9F, 0xBF}),
      Bytes({0xEE, 0x80, 0x80}),
      Bytes({0xF0, 0x90, 0x80, 0x80}),
      Bytes({0xF4, 0x8F, 0xBF, 0xBF}),
      Bytes({0xEF, 0xBB, 0xBF, 'x'}),  // a mark inside is a character
      Bytes({0xC0, 0x80}),
      Bytes({0xC1, 0xBF}),
      Bytes({0xE0, 0x9F, 0xBF}),        // overlong
      Bytes({0xF0, 0x8F, 0xBF, 0xBF}),  // overlong
      Bytes({0xED, 0xA0, 0x80}),
      Bytes({0xED, 0xBF, 0xBF}),  // surrogates
      Bytes({0xF4, 0x90, 0x80, 0x80}),
      Bytes({0xF5, 0x80, 0x80, 0x80}),  // above U+10FFFF
      Bytes({0xC3}),
      Bytes({0xE2, 0x82}),
      Bytes({0xF0, 0x9F, 0x98}),  // cut short
      Bytes({0xE2, 0x41, 0x82}),
      Bytes({0x80}),
      Bytes({0xBF, 0x80}),
      Bytes({0xFE, 0xFF}),
      run + Bytes({0xC3, 0xA9}),
      run.substr(1) + Bytes({0xC3, 0xA9}) + run,
      run + run + Bytes({0xF0, 0x9F, 0x98, 0x80}) + "z",
      run + Bytes({0xC3}),
      run.substr(2) + Bytes({0xE2, 0x82, 0xAC}) + run + run + Bytes({0xFF}) + run,
      std::string("a\0b\0", 4) + run,
  };
  for (const std::string& bytes : cases) {
    CDecodeResult r = MultiByteToWide(bytes, kEncodingUtf8);
    EXPECT_TRUE(r.success) << testing::PrintToString(bytes);
    EXPECT_EQ(r.text, SystemDecodeUtf8(bytes)) << testing::PrintToString(bytes);
  }
}

// Every text encodes as the system encodes it, surrogates without partners included.
TEST(TextEncodingEncode, Utf8AsTheSystemEncodesIt) {
  const std::wstring cases[] = {
      L"\u007F\u0080\u07FF\u0800\uFFFF",
      L"\U00010000\U0010FFFF",
      Units({'a', 0xD83D}),
      Units({0xDE00, 'b'}),
      Units({0xDE00, 0xD83D}),  // without partners
      Units({'x', 0xD83D, 0xD83D, 0xDE00}),
      Units({0xD800, 0xDC00, 0xDBFF, 0xDFFF}),
      Units({0, 0xFEFF}),
  };
  for (const std::wstring& text : cases) {
    CEncodeResult r = WideToMultiByte(text, kEncodingUtf8, false);
    EXPECT_TRUE(r.success);
    EXPECT_FALSE(r.lossy);
    EXPECT_EQ(r.bytes, SystemEncodeUtf8(text)) << testing::PrintToString(r.bytes);
    EXPECT_EQ(WideToMultiByte(text, kEncodingUtf8, true).bytes,
              Bytes({0xEF, 0xBB, 0xBF}) + SystemEncodeUtf8(text));
    // The piece encoder gives the same bytes in each Unicode type.
    for (uint32_t type : {kEncodingUtf8, kEncodingUtf16, kEncodingUtf16BE}) {
      std::string piece(3 * text.size(), '\0');
      piece.resize(EncodeUnicodeInto(text.data(), text.size(), type, &piece[0]));
      EXPECT_EQ(piece, WideToMultiByte(text, type, false).bytes) << type;
    }
  }
}

// The ANSI code page's bytes and loss report are the system's, under a single-byte and a
// double-byte code page: ASCII text (taken without a system call), characters the page holds,
// characters it lacks, surrogates, and a long text with one character it lacks at the end.
TEST(TextEncodingEncode, AnsiAsTheSystemEncodesIt) {
  const std::wstring longText = std::wstring(70000, L'q') + L"\u0101";
  const std::wstring cases[] = {
      std::wstring(L"plain\0\x7F", 7),
      L"\u00E9\u20AC\u00FF",
      L"x\u0101y",
      L"\u3042\u4E2D",
      L"\U0001F600",
      Units({'a', 0xD83D, 'b'}),
      longText,
      longText.substr(0, 70000),
  };
  const LCID saved = GetThreadLocale();
  for (LCID locale : {saved, MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)}) {
    ASSERT_TRUE(SetThreadLocale(locale));
    for (const std::wstring& text : cases) {
      std::string bytes(4 * text.size() + 1, '\0');
      BOOL usedDefault = FALSE;
      int count =
          WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()),
                              &bytes[0], int(bytes.size()), nullptr, &usedDefault);
      bytes.resize(size_t(count));
      CEncodeResult r = WideToMultiByte(text, kEncodingAscii, false);
      EXPECT_TRUE(r.success);
      EXPECT_TRUE(r.bytes == bytes) << locale << " " << text.size();
      EXPECT_EQ(r.lossy, usedDefault != FALSE) << locale << " " << text.size();
      EXPECT_EQ(AnsiCodePageHolds(text.data(), text.size()), usedDefault == FALSE);
    }
  }
  SetThreadLocale(saved);
}

// The piecewise check agrees with the encoder's loss report, a loss far into a long text
// and a surrogate pair at the end of a piece included.
TEST(TextEncodingEncode, AnsiCodePageHoldsAgreesWithTheLossReport) {
  const std::wstring longText(100000, L'a');
  const std::wstring cases[] = {
      L"",
      L"plain \u00E9\u20AC",
      L"\u0101",
      longText,
      longText + L"\u00E9",
      longText + L"\u4E2D",
      std::wstring(32767, L'b') + L"\U0001F600" + longText,
  };
  for (const std::wstring& text : cases) {
    EXPECT_EQ(AnsiCodePageHolds(text.data(), text.size()),
              !WideToMultiByte(text, kEncodingAscii, false).lossy)
        << text.size();
  }
}

// The ANSI code page is the thread's: with a double-byte one, a lead byte without its
// trail byte is invalid and fails the decoding instead of being replaced.
TEST(TextEncodingDecode, InvalidAnsiBytesFail) {
  LCID saved = GetThreadLocale();
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)));
  CDecodeResult ok = MultiByteToWide(Bytes({'a', 0x82, 0xA0}), kEncodingAscii);
  CDecodeResult bad = MultiByteToWide(Bytes({'a', 0x82}), kEncodingAscii);
  CEncodeResult encoded = WideToMultiByte(L"\u3042", -1, kEncodingAscii, false);
  SetThreadLocale(saved);
  EXPECT_TRUE(ok.success);
  EXPECT_EQ(ok.text, L"a\u3042");
  EXPECT_FALSE(bad.success);
  EXPECT_TRUE(bad.text.empty());
  EXPECT_TRUE(encoded.success);
  EXPECT_FALSE(encoded.lossy);
  EXPECT_EQ(encoded.bytes, Bytes({0x82, 0xA0}));
}

// The thread's ANSI code page as the process starts, then each code page the suites run
// under, set for the thread: 1252, 1251 and the double-byte 932. The given test runs under each
// and the thread's locale is put back.
template <typename Test>
void UnderEachAnsiCodePage(Test test) {
  const LCID saved = GetThreadLocale();
  const LCID locales[] = {saved,
                          MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT),
                          MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT),
                          MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)};
  for (LCID locale : locales) {
    ASSERT_TRUE(SetThreadLocale(locale));
    SCOPED_TRACE(testing::Message() << "code page " << ThreadAnsiCodePage());
    test();
  }
  SetThreadLocale(saved);
}

// What each code page makes of a few characters and bytes, both ways: held characters, ones
// the page lacks (the default character, lossy), and double-byte characters of 932.
TEST(TextEncodingAnsi, BytesOfEachCodePage) {
  struct Case {
    UINT codePage;
    std::wstring text;
    std::string bytes;
    bool lossy;
  } cases[] = {
      {1252, L"A\u00E9\u20AC\u00A7", Bytes({0x41, 0xE9, 0x80, 0xA7}), false},
      {1252, L"\u0416\u3042", "??", true},
      {1251, L"A\u0416\u0439\u20AC\u00A7", Bytes({0x41, 0xC6, 0xE9, 0x88, 0xA7}), false},
      {1251, L"\u00E9\u3042", "??", true},
      {932, L"A\u3042\u0416\u03A9\u00A7\uFF71",
       Bytes({0x41, 0x82, 0xA0, 0x84, 0x47, 0x83, 0xB6, 0x81, 0x98, 0xB1}), false},
      {932, L"\u00E9\u20AC", "??", true},
  };
  size_t checked = 0;
  UnderEachAnsiCodePage([&] {
    for (const Case& c : cases) {
      if (c.codePage != ThreadAnsiCodePage()) continue;
      ++checked;
      CEncodeResult e = WideToMultiByte(c.text, kEncodingAscii, false);
      EXPECT_TRUE(e.success);
      EXPECT_EQ(e.bytes, c.bytes);
      EXPECT_EQ(e.lossy, c.lossy);
      if (c.lossy) continue;
      CDecodeResult d = MultiByteToWide(c.bytes, kEncodingAscii);
      EXPECT_TRUE(d.success);
      EXPECT_EQ(d.text, c.text);
    }
  });
  EXPECT_GE(checked, 6u);  // each code page was really set
}

// Every byte alone and after ASCII, and under a double-byte code page every lead byte with
// every second byte, alone, at the end and before more text: decoded as the system decodes
// them, failing where the system finds them invalid.
TEST(TextEncodingAnsi, EveryByteAndPairAsTheSystemDecodesIt) {
  UnderEachAnsiCodePage([] {
    CPINFO info = {};
    ASSERT_TRUE(GetCPInfo(CP_THREAD_ACP, &info));
    std::vector<std::string> cases;
    for (int b = 0; b < 256; ++b) {
      cases.push_back(Bytes({b}));
      cases.push_back("abcdefghij" + Bytes({b}));
    }
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2) {
      for (int lead = info.LeadByte[r]; lead <= info.LeadByte[r + 1]; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
          cases.push_back(Bytes({lead, trail}));
          cases.push_back(Bytes({'a', lead, trail, 'z'}));
        }
      }
    }
    size_t failures = 0;
    for (const std::string& bytes : cases) {
      std::wstring expected;
      const bool valid = SystemAnsiText(bytes, expected);
      CDecodeResult r = MultiByteToWide(bytes, kEncodingAscii);
      if (r.success != valid || r.text != expected) {
        ADD_FAILURE() << testing::PrintToString(bytes) << ": " << r.success << " "
                      << testing::PrintToString(r.text) << ", the system: " << valid << " "
                      << testing::PrintToString(expected);
        if (++failures == 10) return;
      }
    }
  });
}

// Every UTF-16 unit alone, between ASCII letters and in one long text of all of them (the
// single-byte and the counted conversions): the system's bytes and loss report.
TEST(TextEncodingAnsi, EveryUnitAsTheSystemEncodesIt) {
  UnderEachAnsiCodePage([] {
    std::wstring all;
    size_t failures = 0;
    for (int u = 1; u < 0x10000; ++u) {
      all += wchar_t(u);
      for (const std::wstring& text : {std::wstring(1, wchar_t(u)), Units({'a', u, 'b'})}) {
        bool lossy = false;
        const std::string expected = SystemAnsiBytes(text, &lossy);
        CEncodeResult r = WideToMultiByte(text, kEncodingAscii, false);
        if (!r.success || r.bytes != expected || r.lossy != lossy ||
            AnsiCodePageHolds(text.data(), text.size()) == lossy) {
          ADD_FAILURE() << "unit " << u << ": " << testing::PrintToString(r.bytes) << " lossy "
                        << r.lossy << ", the system: " << testing::PrintToString(expected)
                        << " lossy " << lossy;
          if (++failures == 10) return;
        }
      }
    }
    bool lossy = false;
    const std::string expected = SystemAnsiBytes(all, &lossy);
    CEncodeResult r = WideToMultiByte(all, kEncodingAscii, true);
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.bytes == expected);
    EXPECT_EQ(r.lossy, lossy);
  });
}

// Text the code page holds, with ASCII runs of every length around it, comes back unchanged
// through the file conversions both ways.
TEST(TextEncodingAnsi, HeldTextRoundTrips) {
  UnderEachAnsiCodePage([] {
    const std::wstring letters = AnsiSampleLetters();
    std::wstring text;
    for (size_t i = 0; i < 200; ++i)
      text += std::wstring(i % 11, L'x') + letters[i % letters.size()];
    CEncodeResult e = WideToMultiByte(text, kEncodingAscii, false);
    EXPECT_TRUE(e.success);
    EXPECT_FALSE(e.lossy);
    EXPECT_TRUE(e.bytes == SystemAnsiBytes(text));
    CDecodeResult d = MultiByteToWide(e.bytes, kEncodingAscii);
    EXPECT_TRUE(d.success);
    EXPECT_TRUE(d.text == text);
  });
}

TEST(TextEncodingHelpers, SwapBytePairs) {
  unsigned char data[] = {1, 2, 3, 4, 5};
  unsigned char copy[5] = {};
  SwapBytePairs(data, copy, 4);
  EXPECT_EQ(std::string((char*)copy, 4), Bytes({2, 1, 4, 3}));
  SwapBytePairs(data, data, 5);  // in place; the odd last byte stays
  EXPECT_EQ(std::string((char*)data, 5), Bytes({2, 1, 4, 3, 5}));
}

TEST(TextEncodingHelpers, IsAsciiText) {
  EXPECT_TRUE(IsAsciiText(L"plain \x7F"));
  EXPECT_FALSE(IsAsciiText(L"caf\u00E9"));
  EXPECT_TRUE(IsAsciiText(L"ab\u00E9", 2));
  EXPECT_TRUE(IsAsciiText(L""));
  EXPECT_TRUE(IsAsciiText("abc\x7F", 4));
  EXPECT_FALSE(IsAsciiText("ab\x80", 3));
  EXPECT_FALSE(IsAsciiText("ab\xFF", -1));
  EXPECT_TRUE(IsAsciiText("ab\xFF", 2));
}

}  // namespace
