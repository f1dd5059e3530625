// Hostile XML texts and trees: every text ends with a code (and a tree for warnings), every
// tree writes, copies and goes away without a machine stack as deep as the tree, and nothing
// leaks. Faults the fuzz program found are kept here as regression cases.
#include <gtest/gtest.h>

#include <string>

#include "tests/xml/XmlTestUtil.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"
#include "tests/common/TestText.h"

namespace {

class XmlHostile : public ::testing::Test {
protected:
  void SetUp() override { m_Records = XmlLiveRecordCount(); }
  void TearDown() override { EXPECT_EQ(XmlLiveRecordCount(), m_Records) << "records leaked"; }
  long m_Records = 0;
};

// Texts that stop inside something that needs closing: each gives its code at the place it
// is found (a failure before the first element counts as warning 2, keeping the text).
TEST_F(XmlHostile, TextsCutOffAtTheEnd) {
  struct Case {
    const wchar_t* text;
    int code;
    int column;
  } cases[] = {
      {L"<a><![CDATA[x", 7, 13},
      {L"<a><![CDATA[x]]", 7, 13},
      {L"<a><!-- x --", 7, 8},
      {L"<a><!DOCTYPE x", 7, 13},
      {L"<a><!DOCTYPE x [ <!ENTITY e 'v'>", 7, 13},
      {L"<a><PRE>x", 7, 9},
      {L"<a><Script>x", 7, 12},
      {L"<a b=\"x", 1, 8},  // a quote that never closes starts a text: the value is "x
      {L"<a b='", 1, 7},
      {L"<a b=", 1, 6},  // the text ends in the start tag
      {L"<a b", 1, 5},
      {L"<a><", 4, 5},
      {L"<a></", 5, 6},
      {L"<a></a", 5, 7},
      {L"<a>&amp", 12, 8},
      {L"<a>&#x41", 12, 9},
      {L"<a>x", 1, 5},
      {L"<a><?", 4, 6},
      {L"<![CDATA[", 2, 10},  // before any element: warning 2
  };
  for (const Case& c : cases) {
    XmlParseResult result;
    CXmlNode node = CXmlNode::ParseText(c.text, nullptr, &result);
    EXPECT_EQ(result.errorCode, c.code) << c.text;
    EXPECT_EQ(result.line, 1) << c.text;
    EXPECT_EQ(result.column, c.column) << c.text;
    EXPECT_EQ(node.IsEmpty(), c.code > 2) << c.text;
  }
}

// 10 MB in one text, one attribute value and one CDATA section parse, write and copy.
TEST_F(XmlHostile, TenMegabyteValues) {
  const std::wstring big(10 * 1024 * 1024, L'x');
  const std::wstring texts[] = {
      L"<a>" + big + L"</a>",
      L"<a v=\"" + big + L"\"/>",
      L"<a><![CDATA[" + big + L"]]></a>",
      L"<a>" + Repeat(L"&lt;", 1024 * 1024) + L"</a>",
  };
  for (const std::wstring& text : texts) {
    XmlParseResult result;
    CXmlNode node = CXmlNode::ParseText(text.c_str(), nullptr, &result);
    ASSERT_EQ(result.errorCode, 0);
    int length = 0;
    wchar_t* written = CXmlNode::CreateXmlText(node, false, &length);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(size_t(length), wcslen(written));
    CXmlNode copy = node.DeepCopy();
    EXPECT_EQ(WriteText(copy, false), std::wstring(written, size_t(length)));
    FreeXmlText(written);
  }
}

// 100,000 levels built by hand write (both forms), copy, parse again and are released
// without recursion.
TEST_F(XmlHostile, HundredThousandLevelsBuiltByHand) {
  const int depth = 100000;
  CXmlNode top = CXmlNode::CreateTopNode(L"a");
  CXmlNode node = top;
  for (int i = 1; i < depth; ++i) node = node.AddChild(i % 2 ? L"b" : L"c");
  node.AddText(L"bottom");
  node.Release();
  int length = 0;
  wchar_t* compact = CXmlNode::CreateXmlText(top, false, &length);
  ASSERT_NE(compact, nullptr);
  EXPECT_EQ(std::wstring(compact, 12), L"<a><b><c><b>");
  EXPECT_EQ(size_t(length), wcslen(compact));
  // Indented, it would need 10^10 tabs: no text, and found out without counting them.
  int indentedLength = -1;
  EXPECT_EQ(CXmlNode::CreateXmlText(top, true, &indentedLength), nullptr);
  EXPECT_EQ(indentedLength, 0);
  CXmlNode copy = top.DeepCopy();
  EXPECT_EQ(WriteText(copy, false), std::wstring(compact));
  // Parsed again, the text gives the same tree.
  XmlParseResult result;
  CXmlNode parsed = CXmlNode::ParseText(compact, nullptr, &result);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(WriteText(parsed, false), std::wstring(compact));
  FreeXmlText(compact);
  // A child held elsewhere outlives the released tree with its own subtree.
  CXmlNode middle = copy;
  for (int i = 0; i < depth / 2; ++i) middle = middle.GetChild(0);
  copy.Release();
  top.Release();
  EXPECT_TRUE(middle.GetParent().IsEmpty());
  EXPECT_EQ(WriteText(middle, false).size(), size_t(7 * (depth / 2) + 6));  // tags and "bottom"
}

// NUL ends the text; lone surrogates and noncharacters are ordinary characters that survive
// a write and a second parse.
TEST_F(XmlHostile, OddUnits) {
  std::wstring text = L"<a>x";
  text += wchar_t(0);
  text += L"</b>";
  XmlParseResult result;
  CXmlNode node = CXmlNode::ParseText(text.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, XmlWarningUnmatchedEndTag);  // the text ends inside a
  EXPECT_EQ(Dump(node), L"a{'x'}");

  std::wstring odd;
  for (wchar_t c :
       {wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0xFFFE), wchar_t(0xFEFF), wchar_t(0xDC00)})
    odd += c;
  text = L"<a" + odd + L" b" + odd + L"=\"" + odd + L"\">" + odd + L"<![CDATA[" + odd + L"]]></a" +
         odd + L">";
  node = CXmlNode::ParseText(text.c_str(), nullptr, &result);
  ASSERT_EQ(result.errorCode, 0);
  std::wstring written = WriteText(node, false);
  EXPECT_EQ(written, text);
  CXmlNode again = CXmlNode::ParseText(written.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(Dump(again), Dump(node));
}

}  // namespace
