// The messages reference (help/guide/messages.html) against the program's string table: every
// entry of the fragments in resources/strings has its row, every row names an entry, and each
// row's text is the text the program loads. A message added to a fragment fails here until its
// row is added: one line <tr id="mNUMBER"><td>NUMBER</td><td class="msg">TEXT</td><td>when</td>
// <td>what to do</td></tr>, a line break of the text written as <br>.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/Text.h"
#include "tests/engine/FixtureRunner.h"
#include "tests/help/HelpExamples.h"

using namespace NQuorvelFixtures;

namespace {

const std::wstring kRoot = std::wstring(QUORVEL_TEST_DIR) + L"\\..\\..";
const wchar_t kPage[] = L"help\\guide\\messages.html";

// The ids of a fragment's text: lines that begin (after blanks) with five digits, a blank and
// a quote; each id with the fragment's name.
void ReadFragmentIds(const std::wstring& name, const std::wstring& text,
                     std::map<unsigned, std::wstring>& ids) {
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(L'\n', from);
    if (end == std::wstring::npos) end = text.size();
    size_t at = text.find_first_not_of(L" \t", from);
    if (at != std::wstring::npos && at + 7 <= end) {
      unsigned id = 0;
      size_t digits = 0;
      for (; digits < 5 && iswdigit(text[at + digits]); ++digits)
        id = id * 10 + unsigned(text[at + digits] - L'0');
      size_t quote = text.find_first_not_of(L" \t", at + digits);
      if (digits == 5 && quote > at + 5 && quote < end && text[quote] == L'"') ids[id] = name;
    }
    from = end + 1;
  }
}

std::map<unsigned, std::wstring> FragmentIds() {
  std::map<unsigned, std::wstring> ids;
  std::wstring folder = kRoot + L"\\resources\\strings";
  for (const std::wstring& path : FilesBelow(folder, L".rc"))
    ReadFragmentIds(path.substr(folder.size() + 1), FixtureFromUtf8(ReadBytes(path)), ids);
  return ids;
}

struct CReferenceRow {
  std::wstring text;     // the message text as the row shows it, <br> read as a line feed
  std::wstring problem;  // what is wrong with the row's markup; empty when nothing
  int count = 0;         // rows with this id
};

// The rows of the page's message tables by id: each row is one line that begins with
// <tr id="m and holds a cell <td class="msg">.
std::map<unsigned, CReferenceRow> ReadRows(const std::wstring& page) {
  std::map<unsigned, CReferenceRow> rows;
  const std::wstring start = L"<tr id=\"m", cell = L"<td class=\"msg\">", br = L"<br>";
  for (size_t at = page.find(start); at != std::wstring::npos; at = page.find(start, at + 1)) {
    size_t lineEnd = page.find(L'\n', at);
    std::wstring line = page.substr(at, lineEnd == std::wstring::npos ? lineEnd : lineEnd - at);
    unsigned id = unsigned(_wtoi(line.c_str() + start.size()));
    CReferenceRow& row = rows[id];
    if (++row.count > 1) continue;
    size_t from = line.find(cell);
    size_t to = from == std::wstring::npos ? from : line.find(L"</td>", from);
    if (to == std::wstring::npos) {
      row.problem = L"no <td class=\"msg\">...</td> on the row's line";
      continue;
    }
    std::wstring shown = line.substr(from + cell.size(), to - from - cell.size());
    for (size_t b = shown.find(br); b != std::wstring::npos; b = shown.find(br, b))
      shown.replace(b, br.size(), L"\n");
    if (NQuorvelHelp::HoldsTag(shown) || !NQuorvelHelp::DecodeEntities(shown, row.text))
      row.problem = L"a tag other than <br>, or an unknown entity, in the text";
  }
  return rows;
}

// The text the program loads for an id, a CR LF read as one line feed.
std::wstring LoadedText(unsigned id) {
  std::wstring text = CText(id, L"").GetString();
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
    text.erase(at, 1);
  return text;
}

std::map<unsigned, CReferenceRow> PageRows() {
  return ReadRows(FixtureFromUtf8(ReadBytes(kRoot + L"\\" + kPage)));
}

TEST(MessagesReference, HasARowForEveryEntryOfTheStringTable) {
  std::map<unsigned, std::wstring> ids = FragmentIds();
  ASSERT_GE(ids.size(), 120u) << "the fragments were not found below " << Narrow(kRoot);
  std::map<unsigned, CReferenceRow> rows = PageRows();
  for (const auto& entry : ids)
    EXPECT_TRUE(rows.count(entry.first))
        << entry.first << " of " << Narrow(entry.second) << " has no row <tr id=\"m" << entry.first
        << "\"> in " << Narrow(kPage);
}

TEST(MessagesReference, ShowsEachTextAsTheProgramHasIt) {
  std::map<unsigned, std::wstring> ids = FragmentIds();
  for (const auto& entry : PageRows()) {
    const CReferenceRow& row = entry.second;
    SCOPED_TRACE("the row of " + std::to_string(entry.first));
    EXPECT_TRUE(ids.count(entry.first)) << "no fragment of resources/strings has this number";
    EXPECT_EQ(row.count, 1) << "the number has several rows";
    ASSERT_TRUE(row.problem.empty()) << Narrow(row.problem);
    EXPECT_EQ(Narrow(row.text), Narrow(LoadedText(entry.first)));
  }
}

// The readers on the markup the page and the fragments use.
TEST(MessagesReference, ReadersFollowTheirMarkup) {
  std::map<unsigned, std::wstring> ids;
  ReadFragmentIds(L"A.rc",
                  L"STRINGTABLE\r\nBEGIN\r\n  40001 \"a\"\r\n\t40002\t\"b \"\"c\"\"\"\r\n"
                  L"  4000 \"short\"\r\n  400031 \"long\"\r\n  40004 QUORVEL\r\n// 40005 \"x\"\r\n"
                  L"END",
                  ids);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.begin()->first, 40001u);
  EXPECT_EQ(ids.rbegin()->first, 40002u);

  std::map<unsigned, CReferenceRow> rows = ReadRows(
      L"<tr id=\"m40001\"><td>40001</td><td class=\"msg\">Say \"[X]\"<br>&amp; go</td>"
      L"<td>w</td></tr>\n<tr id=\"m40002\"><td>40002</td><td>no text cell</td></tr>\n"
      L"<tr id=\"m40003\"><td class=\"msg\"><b>x</b></td></tr>\n"
      L"<tr id=\"m40001\"><td class=\"msg\">again</td></tr>");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[40001].text, L"Say \"[X]\"\n& go");
  EXPECT_EQ(rows[40001].count, 2);
  EXPECT_FALSE(rows[40002].problem.empty());
  EXPECT_FALSE(rows[40003].problem.empty());
  EXPECT_EQ(LoadedText(40074), L"Error(s) occured;\n");
}

}  // namespace
