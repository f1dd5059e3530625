/*
 * Writes trees, built by hand or parsed, to text and compares that text character by character, so
 * each tab, line break and entity counts. Most cases go through WriteText, which frees the
 * writer's buffer; those that call CreateXmlText directly must pass a non-null result to
 * FreeXmlText themselves. The round trips also parse the written text and write it again, which
 * ties the writer's layout to the parser's trimming of white space.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/xml/XmlTestUtil.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"
#include "tests/common/TestText.h"

namespace {

// Takes the count of live records before each test and expects it again afterwards, once the local
// handles are gone.
class XmlWrite : public ::testing::Test {
protected:
  void SetUp() override { m_Records = XmlLiveRecordCount(); }
  void TearDown() override { EXPECT_EQ(XmlLiveRecordCount(), m_Records) << "records leaked"; }
  long m_Records = 0;
};

TEST_F(XmlWrite, SmallTreesIndentedAndCompact) {
  CXmlNode a = CXmlNode::CreateTopNode(L"a");
  a.AddAttribute(L"b", L"1");
  // An element without content closes itself. Indented output ends each line with a line break,
  // the last one included; compact output adds none.
  EXPECT_EQ(WriteText(a, true), L"<a b=\"1\"/>\n");
  EXPECT_EQ(WriteText(a, false), L"<a b=\"1\"/>");

  CXmlNode t = CXmlNode::CreateTopNode(L"a");
  t.AddText(L"x");
  // An element whose only content is one text stays on one line. As soon as a child stands beside
  // the text, as in m below, each item gets its own line one tab deeper.
  EXPECT_EQ(WriteText(t, true), L"<a>x</a>\n");
  CXmlNode outer = CXmlNode::CreateTopNode(L"o");
  outer.AddChild(L"a").AddText(L"x");
  EXPECT_EQ(WriteText(outer, true), L"<o>\n\t<a>x</a>\n</o>\n");

  CXmlNode m = CXmlNode::CreateTopNode(L"a");
  m.AddChild(L"b");
  m.AddText(L"y");
  EXPECT_EQ(WriteText(m, true), L"<a>\n\t<b/>\n\ty\n</a>\n");
  std::wstring compact = WriteText(m, false);
  EXPECT_EQ(compact, L"<a><b/>y</a>");
  EXPECT_EQ(compact.find_first_of(L"\t\n"), std::wstring::npos);
}

TEST_F(XmlWrite, AttributesEntitiesAndClearItems) {
  CXmlNode a = CXmlNode::CreateTopNode(L"a");
  a.AddAttribute(L"none", nullptr);
  a.AddAttribute(L"empty", L"");
  a.AddAttribute(L"", L"skipped");
  a.AddAttribute(L"q", L"\"<'&>\"");
  // A null value writes the bare name, an empty value writes empty quotes, and an attribute with
  // an empty name is left out. All five special characters are escaped in values, both kinds of
  // quote included.
  EXPECT_EQ(WriteText(a, false), L"<a none empty=\"\" q=\"&quot;&lt;&apos;&amp;&gt;&quot;\"/>");

  CXmlNode t = CXmlNode::CreateTopNode(L"t");
  t.AddText(L"x & y < z");
  EXPECT_EQ(WriteText(t, true), L"<t>x &amp; y &lt; z</t>\n");

  CXmlNode c = CXmlNode::CreateTopNode(L"c");
  c.AddClear(L"x<y");
  // The value of a clear item is written raw, so the < stays. Unlike a single text, a single clear
  // item still gets its own line.
  EXPECT_EQ(WriteText(c, true), L"<c>\n\t<![CDATA[x<y]]>\n</c>\n");
  EXPECT_EQ(WriteText(c, false), L"<c><![CDATA[x<y]]></c>");
  c.AddClear(L"bare", L"", L"");
  EXPECT_EQ(WriteText(c, true), L"<c>\n\t<![CDATA[x<y]]>\nbare\n</c>\n");  // no tags, no tabs
}

TEST_F(XmlWrite, EmptyTextsNamelessNodesAndDeclarations) {
  CXmlNode a = CXmlNode::CreateTopNode(L"a");
  a.AddText(L"");
  a.AddChild(L"b");
  EXPECT_EQ(WriteText(a, true), L"<a>\n\t<b/>\n</a>\n");  // the empty text writes nothing

  CXmlNode nameless = CXmlNode::CreateTopNode(nullptr);
  nameless.AddText(L"x");
  int length = -1;
  // A nameless node writes no tags, and its single text gets no line break either, so the length
  // is just 1.
  EXPECT_EQ(WriteText(nameless, true, &length), L"x");
  EXPECT_EQ(length, 1);
  nameless.AddChild(L"b");
  // With a child added, the text goes one tab in, while the child starts at the margin as if it
  // were a top element.
  EXPECT_EQ(WriteText(nameless, true), L"\tx\n<b/>\n");
  CXmlNode emptyName = CXmlNode::CreateTopNode(L"");
  emptyName.AddChild(L"c");
  EXPECT_EQ(WriteText(emptyName, true), L"<c/>\n");

  CXmlNode declaration = CXmlNode::CreateTopNode(L"xml", true);
  declaration.AddAttribute(L"version", L"1.0");
  wchar_t* text = CXmlNode::CreateXmlText(declaration, true, &length);
  ASSERT_NE(text, nullptr);
  // The length counts the 21 characters of the declaration and its line break, but not the
  // terminating NUL.
  EXPECT_EQ(length, 22);
  EXPECT_STREQ(text, L"<?xml version=\"1.0\"?>\n");  // NUL-terminated at its length
  FreeXmlText(text);
  declaration.AddChild(L"r");
  // A declaration has no end tag, so its children follow it at its own level.
  EXPECT_EQ(WriteText(declaration, true), L"<?xml version=\"1.0\"?>\n<r/>\n");
  EXPECT_EQ(WriteText(declaration, false), L"<?xml version=\"1.0\"?><r/>");

  length = -1;
  // The length is set to 0 even though no text is returned, replacing the -1 from before.
  EXPECT_EQ(CXmlNode::CreateXmlText(CXmlNode(), true, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(XmlWrite, CompactWithoutTrimOption) {
  CXmlNode m = CXmlNode::CreateTopNode(L"a");
  m.AddChild(L"b");
  // The third argument turns trimming off, and the writer then ignores the request to indent:
  // without trimming, added tabs and line breaks would come back as text on the next parse. The 0
  // leaves the encoding as it is.
  SetXmlOptions(0, true, false, true);
  std::wstring text = WriteText(m, true);
  SetXmlOptions(0, true, true, true);
  EXPECT_EQ(text, L"<a><b/></a>");
}

// The blanks and line breaks between the tags are trimmed away on parsing, so none of this layout
// reaches the output. The comment follows no text, so joining texts around comments doesn't drop
// it.
const wchar_t* const Document =
    L"<?xml version=\"1.0\"?>\n"
    L"<!DOCTYPE d [<!ENTITY e 'v'>]>\n"
    L"<root a=\"1 &amp; 2\" flag>\n"
    L"  <!-- note -->\n"
    L"  <item>text &lt; here</item>\n"
    L"  <item><![CDATA[raw <data>]]></item>\n"
    L"  <empty/>\n"
    L"  <mixed>one<b>two</b>three</mixed>\n"
    L"</root>\n";

TEST_F(XmlWrite, RoundTripIndented) {
  XmlParseResult result;
  CXmlNode node = CXmlNode::ParseText(Document, nullptr, &result);
  ASSERT_EQ(result.errorCode, 0);
  // Both the DOCTYPE and root are content of the declaration. The clear item is indented one tab,
  // whereas the child element starts at the margin.
  const wchar_t* expected =
      L"<?xml version=\"1.0\"?>\n"
      L"\t<!DOCTYPE d [<!ENTITY e 'v'>]>\n"
      L"<root a=\"1 &amp; 2\" flag>\n"
      L"\t<!-- note -->\n"
      L"\t<item>text &lt; here</item>\n"
      L"\t<item>\n"
      L"\t\t<![CDATA[raw <data>]]>\n"
      L"\t</item>\n"
      L"\t<empty/>\n"
      L"\t<mixed>\n"
      L"\t\tone\n"
      L"\t\t<b>two</b>\n"
      L"\t\tthree\n"
      L"\t</mixed>\n"
      L"</root>\n";
  std::wstring written = WriteText(node, true);
  EXPECT_EQ(written, expected);
  CXmlNode again = CXmlNode::ParseText(written.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(Dump(again), Dump(node));
  // The second writing must equal the first, so repeated loading and saving doesn't pile up white
  // space.
  EXPECT_EQ(WriteText(again, true), expected);
}

TEST_F(XmlWrite, RoundTripCompact) {
  CXmlNode node = CXmlNode::ParseText(Document);
  const wchar_t* expected =
      L"<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e 'v'>]><root a=\"1 &amp; 2\" flag>"
      L"<!-- note --><item>text &lt; here</item><item><![CDATA[raw <data>]]></item><empty/>"
      L"<mixed>one<b>two</b>three</mixed></root>";
  std::wstring written = WriteText(node, false);
  EXPECT_EQ(written, expected);
  CXmlNode again = CXmlNode::ParseText(written.c_str());
  EXPECT_EQ(Dump(again), Dump(node));
  EXPECT_EQ(WriteText(again, false), expected);
}

TEST_F(XmlWrite, DeepTreesWithoutRecursion) {
  CXmlNode top = CXmlNode::CreateTopNode(L"d");
  CXmlNode node = top;
  // The parser refuses this many levels, so the deep tree is built by hand and its text isn't
  // parsed back.
  const int levels = 100000;
  for (int i = 0; i < levels; ++i) node = node.AddChild(L"d");
  node.AddText(L"x");
  node.Release();
  int length = 0;
  wchar_t* text = CXmlNode::CreateXmlText(top, false, &length);
  ASSERT_NE(text, nullptr);
  // The top node comes on top of the 100,000 added levels, hence levels + 1 tags on each side.
  EXPECT_EQ(std::wstring(text, size_t(length)),
            Repeat(L"<d>", levels + 1) + L"x" + Repeat(L"</d>", levels + 1));
  FreeXmlText(text);

  // Indented: each level one tab deeper.
  CXmlNode small = CXmlNode::CreateTopNode(L"d");
  node = small;
  // Indented size grows with the square of the depth: 2,000 levels already take 4,000,000 tabs.
  for (int i = 0; i < 2000; ++i) node = node.AddChild(L"d");
  node.Release();
  std::wstring indented = WriteText(small, true);
  EXPECT_EQ(indented.substr(0, 8), L"<d>\n\t<d>");
  EXPECT_EQ(indented.substr(indented.size() - 11), L"\t</d>\n</d>\n");
  // The innermost element sits at level 2,000 and closes itself; its parent's end tag follows with
  // one tab less.
  EXPECT_NE(
      indented.find(std::wstring(2000, L'\t') + L"<d/>\n" + std::wstring(1999, L'\t') + L"</d>\n"),
      std::wstring::npos);
}

TEST_F(XmlWrite, EntityEncoding) {
  const wchar_t* text = L"a&b<c>d\"e'f";
  const wchar_t* expected = L"a&amp;b&lt;c&gt;d&quot;e&apos;f";
  size_t length = GetXmlEncodedLength(text);
  EXPECT_EQ(length, wcslen(expected));
  // GetXmlEncodedLength leaves out the NUL, so the buffer needs one more place. It is filled with
  // #, so if the terminator were not written, a # would remain at the end and the comparison would
  // fail. Here 6 letters and 25 characters of entities give a length of 31.
  std::wstring buffer(length + 1, L'#');
  EXPECT_EQ(EncodeXmlEntities(&buffer[0], text), length);
  EXPECT_STREQ(buffer.c_str(), expected);
  EXPECT_EQ(GetXmlEncodedLength(nullptr), 0u);
  EXPECT_EQ(GetXmlEncodedLength(L""), 0u);
}

}  // namespace
