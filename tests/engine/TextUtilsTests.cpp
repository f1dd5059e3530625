/*
 * Checks the engine's text helpers and the error lines built in CErrorText. Most tests feed
 * literal inputs straight to a free function, so a row stands for one boundary of its behaviour.
 * The error tests grow one CErrorText over several calls instead, so their expected texts depend
 * on the order of those calls.
 */
#include <gtest/gtest.h>

#include "engine/ErrorText.h"
#include "engine/TextUtils.h"

using namespace NQuorvel;

namespace {

TEST(TextUtils, NamesAndIntegers) {
  EXPECT_TRUE(IsValidName(L"a-b_1"));
  for (const wchar_t* bad : {L"", L"a b", L"a.b", L"#1", L"\u00e4"})
    EXPECT_FALSE(IsValidName(bad)) << bad;
  for (const wchar_t* good : {L"007", L"-12", L"0"}) EXPECT_TRUE(IsIntegerText(good)) << good;
  for (const wchar_t* bad : {L"", L"-", L"+3", L" 3", L"3 ", L"1.5", L"--1"})
    EXPECT_FALSE(IsIntegerText(bad)) << bad;
}

TEST(TextUtils, NormalizeIndex) {
  // Positions are 1-based in a length of 5. Zero means the outer end, 1 for a start and 5 for an
  // end; negatives count from the back, so -5 is 1, and results outside are clamped, -9 to 1 and 7
  // to 5.
  struct {
    int index;
    bool isStart;
    int expected;
  } cases[] = {{0, true, 1},  {0, false, 5},        {-1, true, 5},
               {-5, true, 1}, {-9, true, 1},        {7, false, 5},
               {3, true, 3},  {INT32_MIN, true, 1}, {INT32_MAX, false, 5}};
  for (auto& c : cases) EXPECT_EQ(NormalizeIndex(5, c.index, c.isStart), c.expected) << c.index;
}

TEST(TextUtils, NumbersAndText) {
  EXPECT_EQ(IntToText(-42), L"-42");
  EXPECT_EQ(IntToText(0), L"0");
  EXPECT_EQ(IntToText(INT32_MIN), L"-2147483648");
  EXPECT_EQ(TextToInt(L"12abc"), 12);
  EXPECT_EQ(TextToInt(L"abc"), 0);
  EXPECT_EQ(TextToInt(L" -7"), -7);
  EXPECT_EQ(TextToInt(L"+8"), 8);
  EXPECT_EQ(TextToInt(L"-2147483648"), INT32_MIN);
  // Twenty digits overflow 64 bits too, so the clamping must not rest on a wider intermediate
  // value.
  EXPECT_EQ(TextToInt(L"99999999999999999999"), INT32_MAX);
  EXPECT_EQ(TextToInt(L"-99999999999999999999"), INT32_MIN);
  EXPECT_EQ(TextToInt((const wchar_t*)nullptr), 0);
}

TEST(TextUtils, CaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(EqualsNoCase(std::wstring(L"AbC"), L"aBc"));
  EXPECT_FALSE(EqualsNoCase(std::wstring(L"\u00c4"), L"\u00e4"));
  EXPECT_FALSE(EqualsNoCase(std::wstring(L"ab"), L"abc"));
  // [ follows Z and { follows z in character order, so a letter range one too wide would change
  // them.
  EXPECT_EQ(ToLowerCopy(std::wstring(L"A\u00c4Z[")), L"a\u00c4z[");
  EXPECT_EQ(ToUpperCopy(std::wstring(L"a\u00e4z{")), L"A\u00e4Z{");
}

TEST(TextUtils, ReplaceAll) {
  // In the first row, removing both matches joins a and b into a new ab, which stays: the output
  // is not scanned again. An empty search text replaces nothing.
  struct {
    const wchar_t *text, *what, *by, *expected;
    bool noCase;
  } cases[] = {
      {L"aabbab", L"ab", L"", L"ab", false}, {L"aa", L"a", L"aa", L"aaaa", false},
      {L"XaxA", L"x", L"y", L"yayA", true},  {L"XaxA", L"x", L"y", L"XayA", false},
      {L"abc", L"", L"z", L"abc", false},    {L"abc", L"", L"z", L"abc", true},
      {L"", L"a", L"b", L"", false},
  };
  for (auto& c : cases) {
    std::wstring text(c.text);
    if (c.noCase) ReplaceAllNoCase(text, c.what, c.by);
    else ReplaceAll(text, c.what, c.by);
    EXPECT_EQ(text, c.expected) << c.text << " " << c.what;
  }
}

TEST(TextUtils, Split) {
  typedef std::deque<std::wstring> Pieces;
  EXPECT_EQ(SplitText(L"a,b", L","), (Pieces{L"a", L"b"}));
  EXPECT_EQ(SplitText(L"a,", L","), (Pieces{L"a", L""}));
  EXPECT_EQ(SplitText(L",a", L","), (Pieces{L"", L"a"}));
  // There is one piece more than there are separators, so empty text gives one empty piece, not an
  // empty list.
  EXPECT_EQ(SplitText(L"", L","), (Pieces{L""}));
  EXPECT_EQ(SplitText(L"abc", L","), (Pieces{L"abc"}));
  EXPECT_EQ(SplitText(L"a::b", L"::"), (Pieces{L"a", L"b"}));
  EXPECT_EQ(SplitText(L"abc", L""), (Pieces{L"abc"}));
  EXPECT_EQ(SplitTextNoCase(L"aXbxc", L"x"), (Pieces{L"a", L"b", L"c"}));
  EXPECT_EQ(SplitTextNoCase(L"aXbxc", L"X"), (Pieces{L"a", L"b", L"c"}));
  EXPECT_EQ(SplitTextNoCase(L"AxB", L""), (Pieces{L"AxB"}));
}

TEST(ErrorText, Lines) {
  CErrorText error;
  EXPECT_FALSE(error.IsNotEmpty());
  FormatError(error, L"First", SourcePosition(0, 2, 3, L"file \"x\""));
  EXPECT_EQ(error.GetErrorText(), L"- First at line 2, column 3, file \"x\"");
  FormatError(error, L"Second", SourcePosition());
  EXPECT_EQ(error.GetErrorText(),
            L"- First at line 2, column 3, file \"x\"\r\n- Second at line 0, column 0, ");
  AppendErrorLine(error, L"bare");
  EXPECT_TRUE(error.GetErrorText().size() > 6 &&
              error.GetErrorText().compare(error.GetErrorText().size() - 8, 8, L"\r\n- bare") == 0);

  // AppendErrorLine puts the line break first even when there is no text yet, unlike FormatError.
  CErrorText appended;
  AppendErrorLine(appended, L"text");
  EXPECT_EQ(appended.GetErrorText(), L"\r\n- text");
  EXPECT_TRUE(appended.IsNotEmpty());
}

TEST(ErrorText, InsertedTextIsNeverRewritten) {
  CErrorText error;
  // Filling the placeholders one after another over the whole text would turn [LINE] into 1 and
  // [COLUMN] into 7.
  FormatError(error, L"Bad [LINE] and [CONTEXT]", SourcePosition(5, 1, 7, L"string [COLUMN]"));
  EXPECT_EQ(error.GetErrorText(),
            L"- Bad [LINE] and [CONTEXT] at line 1, column 7, string [COLUMN]");
}

}  // namespace
