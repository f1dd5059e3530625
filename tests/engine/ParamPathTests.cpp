/*
 * Checks how ParseQualifier turns a dotted qualifier into a CParamPath of positions and names, and
 * the exact error line a bad component gives. The table of bad qualifiers builds its expected
 * lines from the two message constants, which a separate test compares with the program's own
 * texts; other tests spell the lines out. CParamId's factories and KeyText, which shows a key as a
 * position or a name, are checked last.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/ParamPath.h"
#include "foundation/Text.h"

using namespace NQuorvel;

namespace {

const wchar_t* const kNameMessage =
    L"Invalid parameter name \"[NAME]\" found in parameter qualifier \"[PARAM]\" while "
    L"processing argument \"[ARG]\"";
const wchar_t* const kIndexMessage =
    L"Invalid numeric parameter index \"[INDEX]\" found in parameter qualifier \"[PARAM]\" "
    L"while processing argument \"[ARG]\"";

// Both constants must match the loaded texts letter for letter, since
// BadQualifiersGiveExactMessages fills in the constants.
TEST(ParamQualifierTexts, LoadBackExactly) {
  EXPECT_EQ(CText(40112, L"").GetString(), kNameMessage);
  EXPECT_EQ(CText(40113, L"").GetString(), kIndexMessage);
}

// One expected component: a position (isIndex, index) or a name (name, lcname).
struct Component {
  // Chooses what is compared: index counts only for a position, while name and lcname are compared
  // for both kinds and must be empty for a position.
  bool isIndex;
  int32_t index;
  const wchar_t* name;
  const wchar_t* lcname;
};

// Positions are written from one and stored from zero: "#2" gives 1 and "#007" gives 6, while "#0"
// and "#-0" give 0 like "#1". Negative numbers keep their value, so "#-1" is -1. A dot ends a
// component even after digits, so "#1.5" is position 0 and then the name "5".
TEST(ParamQualifier, GoodQualifiers) {
  struct Case {
    const wchar_t* qualifier;
    std::vector<Component> components;
  } cases[] = {
      {L"list.#2.name",
       {{false, 0, L"list", L"list"}, {true, 1, L"", L""}, {false, 0, L"name", L"name"}}},
      {L"#0", {{true, 0, L"", L""}}},
      {L"#1", {{true, 0, L"", L""}}},
      {L"#2", {{true, 1, L"", L""}}},
      {L"#007", {{true, 6, L"", L""}}},
      {L"#-1", {{true, -1, L"", L""}}},
      {L"#-2", {{true, -2, L"", L""}}},
      {L"#-0", {{true, 0, L"", L""}}},
      {L"#1.5", {{true, 0, L"", L""}, {false, 0, L"5", L"5"}}},
      {L"A-b_1.XyZ", {{false, 0, L"A-b_1", L"a-b_1"}, {false, 0, L"XyZ", L"xyz"}}},
      {L"_-", {{false, 0, L"_-", L"_-"}}},
      // Numbers beyond 32 bits saturate: far past the end, far before the front.
      {L"#99999999999", {{true, INT32_MAX - 1, L"", L""}}},
      {L"#-99999999999", {{true, INT32_MIN, L"", L""}}},
  };
  for (const Case& c : cases) {
    CParamPath path;
    CErrorText error = ParseQualifier(c.qualifier, SourcePosition(), L"Param", path);
    EXPECT_FALSE(error.IsNotEmpty()) << c.qualifier << L": " << error.GetErrorText();
    // Stops the test on a mismatch, because the loop indexes the expected components by the path's
    // size and a longer path would run past their end.
    ASSERT_EQ(path.size(), c.components.size()) << c.qualifier;
    for (size_t i = 0; i < path.size(); ++i) {
      const Component& want = c.components[i];
      EXPECT_EQ(path[i].isIndex, want.isIndex) << c.qualifier << L" #" << i;
      if (want.isIndex) {
        EXPECT_EQ(path[i].index, want.index) << c.qualifier << L" #" << i;
      }
      EXPECT_EQ(path[i].name, want.name) << c.qualifier << L" #" << i;
      EXPECT_EQ(path[i].lcname, want.lcname) << c.qualifier << L" #" << i;
    }
  }
}

// A component that starts with "#" gets the index message, others the name message, so "b#1" is a
// bad name. The first bad component is reported and the good ones before it stay in the path:
// "a.#2.#1x.b" reports "#1x" and leaves two.
TEST(ParamQualifier, BadQualifiersGiveExactMessages) {
  struct Case {
    const wchar_t* qualifier;
    bool indexError;
    const wchar_t* bad;  // the [NAME] or [INDEX] of the message
    size_t goodBefore;   // components left in the path
  } cases[] = {
      {L"", false, L"", 0},
      {L"a..b", false, L"", 1},
      {L"a.", false, L"", 1},
      {L".a", false, L"", 0},
      {L"a b", false, L"a b", 0},
      {L"x.a b.c", false, L"a b", 1},
      {L"b#1", false, L"b#1", 0},
      {L"a.\u00e4", false, L"\u00e4", 1},
      {L"#", true, L"#", 0},
      {L"#x", true, L"#x", 0},
      {L"#+1", true, L"#+1", 0},
      {L"# 1", true, L"# 1", 0},
      {L"#1 ", true, L"#1 ", 0},
      {L"a.#-", true, L"#-", 1},
      {L"a.#2.#1x.b", true, L"#1x", 2},
      {L"##1", true, L"##1", 0},
  };
  for (const Case& c : cases) {
    CParamPath path;
    CErrorText error =
        ParseQualifier(c.qualifier, SourcePosition(12, 3, 7, L"file \"t.txt\""), L"Param", path);
    CText message(c.indexError ? kIndexMessage : kNameMessage);
    message.ReplaceMany({{c.indexError ? L"[INDEX]" : L"[NAME]", c.bad},
                         {L"[PARAM]", c.qualifier},
                         {L"[ARG]", L"Param"}});
    EXPECT_EQ(error.GetErrorText(),
              L"- " + message.GetString() + L" at line 3, column 7, file \"t.txt\"")
        << c.qualifier;
    EXPECT_EQ(path.size(), c.goodBefore) << c.qualifier;
  }
}

TEST(ParamQualifier, ErrorLineSpelledOut) {
  CParamPath path;
  CErrorText error = ParseQualifier(L"a..b", SourcePosition(0, 2, 5, L"ctx"), L"In", path);
  EXPECT_EQ(error.GetErrorText(),
            L"- Invalid parameter name \"\" found in parameter qualifier \"a..b\" while processing "
            L"argument \"In\" at line 2, column 5, ctx");
  path.clear();
  error = ParseQualifier(L"list.#x", SourcePosition(), L"", path);
  EXPECT_EQ(error.GetErrorText(),
            L"- Invalid numeric parameter index \"#x\" found in parameter qualifier \"list.#x\" "
            L"while processing argument \"\" at line 0, column 0, ");
}

// The filled-in texts look like placeholders themselves. Filling one after another could turn the
// reported "[ARG]" into "[NAME]"; the expected line requires that inserted text is not searched
// again.
TEST(ParamQualifier, PlaceholdersInFilledTextsStayLiteral) {
  CParamPath path;
  CErrorText error = ParseQualifier(L"[ARG].[PARAM]", SourcePosition(), L"[NAME]", path);
  EXPECT_EQ(error.GetErrorText(),
            L"- Invalid parameter name \"[ARG]\" found in parameter qualifier \"[ARG].[PARAM]\" "
            L"while processing argument \"[NAME]\" at line 0, column 0, ");
}

TEST(ParamQualifier, TenThousandComponents) {
  std::wstring qualifier;
  for (int i = 0; i < 10000; ++i) {
    if (i) qualifier += L'.';
    qualifier += (i % 2) ? L"#-1" : L"Level";
  }
  CParamPath path;
  EXPECT_FALSE(ParseQualifier(qualifier, SourcePosition(), L"Param", path).IsNotEmpty());
  ASSERT_EQ(path.size(), 10000u);
  EXPECT_EQ(path[9998].lcname, L"level");
  EXPECT_TRUE(path[9999].isIndex);
  EXPECT_EQ(path[9999].index, -1);
}

// A key made by name can carry an index too, and KeyText's flag picks which is shown: true gives
// the index counted from one, 41 as "#42", and false the name in its written case.
TEST(ParamKey, KeyTextAndFactories) {
  CParamId key = CParamId::ForName(L"MiXed");
  EXPECT_FALSE(key.isIndex);
  EXPECT_EQ(key.lcname, L"mixed");
  key.index = 0;
  EXPECT_EQ(KeyText(key, true), L"#1");
  EXPECT_EQ(KeyText(key, false), L"MiXed");
  key.index = 41;
  EXPECT_EQ(KeyText(key, true), L"#42");

  CParamId position = CParamId::ForIndex(-3);
  EXPECT_TRUE(position.isIndex);
  EXPECT_EQ(position.index, -3);
  EXPECT_TRUE(position.name.empty());

  // A default key is position 0, not an empty name.
  CParamId none;
  EXPECT_TRUE(none.isIndex);
  EXPECT_EQ(none.index, 0);
  EXPECT_TRUE(none.name.empty() && none.lcname.empty());
}

}  // namespace
