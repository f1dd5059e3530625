/*
 * Checks CText, which loads its text by a string id or copies a wide string, and then has its
 * placeholders filled in place by the Replace family. The tests build their own CText objects and
 * read the outcome through GetString or GetText. The load tests depend on strings linked into the
 * test program under ids such as 61000 and 40145. The last two tests cover free functions that
 * format a number and choose a string id.
 */
#include <gtest/gtest.h>

#include "foundation/Text.h"

namespace {

TEST(TextLoad, TextOf255CharactersIsLoadedWhole) {
  CText text(61000, L"default");
  // Stops the test on a short text, since substr below throws when 250 is past the size.
  ASSERT_EQ(text.GetString().size(), 255u);
  EXPECT_EQ(text.GetString().substr(250), L"mnopq");
}

TEST(TextLoad, MissingIdGivesDefaultAndNullGivesEmpty) {
  EXPECT_EQ(CText(61999, L"default").GetString(), L"default");
  EXPECT_EQ(CText(61999, (const wchar_t*)nullptr).GetString(), L"");
  EXPECT_EQ(CText(61001, L"default").GetString(), L"from the primary module");
}

TEST(TextLoad, ProgramStringTableIsLinked) {
  EXPECT_EQ(CText(40145, L"").GetString(), L"unknown error");
}

TEST(TextConstruct, CopiesAndAssignments) {
  CText a((const wchar_t*)nullptr);
  EXPECT_EQ(a.GetString(), L"");
  CText b(std::wstring(L"wide"));
  a = b;
  EXPECT_EQ(a.GetString(), L"wide");
  a = a;
  EXPECT_EQ(a.GetString(), L"wide");
  a = L"c string";
  EXPECT_STREQ(a.GetText(), L"c string");
}

TEST(TextReplace, Cases) {
  // The second row holds the placeholder inside its own replacement: the scan must go on after the
  // inserted text, or it would never end. An empty placeholder changes nothing.
  struct Case {
    const wchar_t* text;
    const wchar_t* placeholder;
    const wchar_t* replacement;
    bool firstOnly;
    const wchar_t* expected;
  } cases[] = {
      {L"a [X] b", L"[Y]", L"z", false, L"a [X] b"},
      {L"[X] and [X]", L"[X]", L"<[X]>", false, L"<[X]> and <[X]>"},
      {L"[X] and [X]", L"[X]", L"1", true, L"1 and [X]"},
      {L"[X][X]", L"[X]", L"", false, L""},
      {L"[X]", L"", L"y", false, L"[X]"},
  };
  for (const Case& c : cases) {
    CText t(c.text);
    t.Replace(c.placeholder, c.replacement, c.firstOnly);
    EXPECT_EQ(t.GetString(), c.expected) << c.text;
  }
}

TEST(TextReplace, NumberAndText) {
  CText t(L"[N] [T]");
  t.Replace(L"[N]", -12L);
  t.Replace(L"[T]", CText(L"ok"));
  EXPECT_EQ(t.GetString(), L"-12 ok");
}

TEST(TextReplace, ManyFillsInOneScan) {
  CText t(L"[A] at [B], [C]");
  // The [B] and [C] brought in by the value of [A] stay as they are; three Replace calls in turn
  // would give "x 2 ctx at 2, ctx".
  t.ReplaceMany({{L"[A]", L"x [B] [C]"}, {L"[B]", L"2"}, {L"[C]", L"ctx"}});
  EXPECT_EQ(t.GetString(), L"x [B] [C] at 2, ctx");
}

TEST(TextReplace, SystemErrorHasCodeAndSystemText) {
  CText t(L"Error: [E]");
  t.ReplaceWithSystemError(L"[E]", 5, L"fallback");
  const std::wstring& s = t.GetString();
  ASSERT_EQ(s.rfind(L"Error: 5 - ", 0), 0u) << s;
  EXPECT_GT(s.size(), wcslen(L"Error: 5 - "));
  EXPECT_EQ(s.find(L"fallback"), std::wstring::npos);

  CText unknown(L"[E]");
  // 0x2FFFFFFF is 805306367 in decimal. No system text exists for it, so the fallback follows the
  // code.
  unknown.ReplaceWithSystemError(L"[E]", 0x2FFFFFFF, L"an unknown error occurred");
  EXPECT_EQ(unknown.GetString(), L"805306367 - an unknown error occurred");

  // The form without a code reads the thread's last error, so building the CText in between must
  // leave the 2 untouched.
  SetLastError(2);
  CText last(L"[E]");
  last.ReplaceWithSystemError(L"[E]", L"x");
  EXPECT_EQ(last.GetString().rfind(L"2 - ", 0), 0u);
}

TEST(FormatHex32, TenCharactersUpperCase) {
  EXPECT_EQ(FormatHex32(0), L"0x00000000");
  EXPECT_EQ(FormatHex32(0x1f), L"0x0000001F");
  EXPECT_EQ(FormatHex32(0xDEADBEEF), L"0xDEADBEEF");
}

TEST(ShellExecuteErrorTextId, Table) {
  // ShellExecute reports success with values above 32, so 33 is the lowest of them.
  EXPECT_EQ(GetShellExecuteErrorTextId(33), 40140u);
  EXPECT_EQ(GetShellExecuteErrorTextId(1), 40145u);
  EXPECT_EQ(GetShellExecuteErrorTextId(-1), 40145u);
  EXPECT_EQ(GetShellExecuteErrorTextId(0), 40141u);
  EXPECT_EQ(GetShellExecuteErrorTextId(2), 40138u);
  EXPECT_EQ(GetShellExecuteErrorTextId(26), 40144u);
  EXPECT_EQ(GetShellExecuteErrorTextId(31), 40139u);
  EXPECT_EQ(GetShellExecuteErrorTextId(32), 40137u);
}

}  // namespace
