#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CmdLine.h"

namespace {

std::vector<std::wstring> Split(const wchar_t* text) {
  CCmdLine line;
  line.SetCommandLine(text);
  std::vector<std::wstring> items;
  for (const CCmdLineItem& item : line.GetItems()) items.push_back(item.GetText());
  return items;
}

TEST(CmdLineParse, ItemsOfArgumentTexts) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"", {}},
      {L"   \t  ", {}},
      {L"/go", {L"/go"}},
      {L"  /in  a.txt\t/go  ", {L"/in", L"a.txt", L"/go"}},
      {L"/set \"my title\"", {L"/set", L"my title"}},
      {L"\"\"", {}},
      {L"a \"\" b", {L"a", L"b"}},
      {L"a\"\"b", {L"ab"}},
      {L"ab\"c d\"ef", {L"abc def"}},
      {L"\"a\"\"b c\"", {L"ab c"}},        // a doubled quote closes and reopens
      {L"\"a\"\"\"b c\"", {L"ab", L"c"}},  // the fourth quote closes again
      {L"\"say \\\"hi\\\" now\"", {L"say \"hi\" now"}},
      {L"c:\\dir\\ x", {L"c:\\dir\\", L"x"}},
      {L"\"c:\\dir\\\\\" x", {L"c:\\dir\\", L"x"}},
      {L"\"c:\\dir\\\" x", {L"c:\\dir\" x"}},  // odd backslash: literal quote, still quoted
      {L"a\\\\\\\\\"b\"", {L"a\\\\b"}},        // four backslashes before a quote give two
      {L"a\\\\\\\"b", {L"a\\\"b"}},            // three give one and a literal quote
      {L"\\\\server\\share", {L"\\\\server\\share"}},
      {L"trail\\\\", {L"trail\\\\"}},  // trailing backslashes stay
      {L"\"open end", {L"open end"}},  // an unclosed quote runs to the end
      {L"\"open end\\", {L"open end\\"}},
      {L"a\r\nb c", {L"a\r\nb", L"c"}},  // CR and LF belong to items
      {L"\"tab\there\"", {L"tab\there"}},
      {L"/set name \"\u00e4\u00f6\u00fc \u4e2d\"",
       {L"/set", L"name", L"\u00e4\u00f6\u00fc \u4e2d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.items) << c.text;
}

TEST(CmdLineParse, SwitchesAndAppendedTexts) {
  CCmdLine line;
  line.SetCommandLine(L"/set x \"/quoted\" -y /");
  line.SetCommandLine(std::wstring(L"/Go"));
  const CCmdLineItems& items = line.GetItems();
  ASSERT_EQ(items.size(), 6u);
  bool switches[] = {true, false, true, false, true, true};
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].IsSwitch(), switches[i]) << i;
  EXPECT_EQ(line.GetText(), L"/Go");

  EXPECT_TRUE(items[5].IsSwitchNamed(L"/go"));
  EXPECT_TRUE(items[5].IsSwitchNamed(L"/GO"));
  EXPECT_FALSE(items[5].IsSwitchNamed(L"/g"));
  EXPECT_FALSE(items[1].IsSwitchNamed(L"x"));  // an option is never a named switch
  // Only A-Z fold: a dotted capital I is not an i.
  EXPECT_FALSE(CCmdLineItem(L"/\u0130n").IsSwitchNamed(L"/in"));
  EXPECT_FALSE(CCmdLineItem(L"/\u00c4").IsSwitchNamed(L"/\u00e4"));
}

TEST(CmdLineArguments, ArgumentTextOfCommandLines) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* arguments;
  } cases[] = {
      {L"", L""},
      {L"\"C:\\Program Files\\Quorvel.exe\"  /go", L"/go"},
      {L"Quorvel.exe", L""},
      {L"Quorvel.exe   ", L""},
      {L"\"C:\\Q.exe\"", L""},
      {L"\"C:\\Q.exe\"   \t ", L""},
      {L"\"C:\\no end /go", L""},
      {L"Quorvel.exe\t/go", L"/go"},
      {L"Quorvel.exe\t \r\n/in a.txt  ", L"/in a.txt  "},
      {L"\"C:\\Q.exe\"/go", L"/go"},        // right after the closing quote
      {L"\"C:\\a\"\"b.exe\" /go", L"/go"},  // a doubled quote does not end the name
      {L"\"C:\\a\"\"b.exe /go", L""},
      {L"Q.exe \"a b\" \"c\"", L"\"a b\" \"c\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CCmdLine::GetArgumentsText(c.commandLine), c.arguments) << c.commandLine;
  EXPECT_EQ(CCmdLine::GetArgumentsText(static_cast<const wchar_t*>(nullptr)), L"");
}

wchar_t g_FakeCommandLine[64];
LPWSTR WINAPI FakeCommandLine() { return g_FakeCommandLine; }

TEST(CmdLineArguments, ProcessCommandLineThroughItsSeam) {
  wcscpy(g_FakeCommandLine, L"\"Z:\\bin\\Quorvel.exe\" /set a \"b c\"");
  SetCommandLineFunction(FakeCommandLine);
  EXPECT_EQ(CCmdLine::GetArgumentsText(), L"/set a \"b c\"");
  wcscpy(g_FakeCommandLine, L"Quorvel.exe");
  EXPECT_EQ(CCmdLine::GetArgumentsText(), L"");
  SetCommandLineFunction(nullptr);
  // The test program itself runs without arguments beyond gtest's own.
  std::wstring real = CCmdLine::GetArgumentsText();
  EXPECT_EQ(real, CCmdLine::GetArgumentsText(GetCommandLineW()));
}

// Records the items it is handed; fails at a given item, consumes as told.
class CScriptedProcessor : public ICmdLineProcessor {
public:
  std::vector<std::wstring> seen;
  std::vector<size_t> remaining;  // items from the current one to the end
  std::wstring failAt;
  INT32 consume = 0;
  std::wstring consumeAt;

  CCmdLineResult ProcessSwitch(const CCmdLineItemPos& current,
                               const CCmdLineItemPos& end) override {
    seen.push_back(current->GetText());
    remaining.push_back(size_t(end - current));
    CCmdLineResult result;
    if (current->GetText() == failAt) {
      result.ok = false;
      result.error = L"failed at " + failAt;
    }
    if (current->GetText() == consumeAt) result.extraConsumed = consume;
    return result;
  }
};

TEST(CmdLineProcess, StopsAtFirstFailure) {
  CCmdLine line;
  line.SetCommandLine(L"/a /b /c");
  CScriptedProcessor processor;
  processor.failAt = L"/b";
  EXPECT_FALSE(line.Process(&processor));
  EXPECT_EQ(processor.seen, (std::vector<std::wstring>{L"/a", L"/b"}));
  EXPECT_TRUE(line.HasFailed());
  EXPECT_EQ(line.GetError(), L"failed at /b");
}

TEST(CmdLineProcess, SkipsConsumedItems) {
  CCmdLine line;
  line.SetCommandLine(L"/in a.txt /go");
  CScriptedProcessor processor;
  processor.consumeAt = L"/in";
  processor.consume = 1;
  EXPECT_TRUE(line.Process(&processor));
  EXPECT_EQ(processor.seen, (std::vector<std::wstring>{L"/in", L"/go"}));
  EXPECT_EQ(processor.remaining, (std::vector<size_t>{3, 1}));
  EXPECT_FALSE(line.HasFailed());
}

TEST(CmdLineProcess, EmptyListAndOverclaimedCounts) {
  CCmdLine empty;
  empty.SetCommandLine(L"\"\"");
  CScriptedProcessor idle;
  EXPECT_TRUE(empty.Process(&idle));
  EXPECT_TRUE(idle.seen.empty());

  // A count beyond the end stops at the end; a negative one still moves on.
  CCmdLine line;
  line.SetCommandLine(L"/a /b");
  CScriptedProcessor greedy;
  greedy.consumeAt = L"/a";
  greedy.consume = 10;
  EXPECT_TRUE(line.Process(&greedy));
  EXPECT_EQ(greedy.seen, (std::vector<std::wstring>{L"/a"}));
  CScriptedProcessor backwards;
  backwards.consumeAt = L"/a";
  backwards.consume = -3;
  EXPECT_TRUE(line.Process(&backwards));
  EXPECT_EQ(backwards.seen, (std::vector<std::wstring>{L"/a", L"/b"}));
}

}  // namespace
