#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xml/XmlTestUtil.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"
#include "tests/common/TestText.h"

namespace {

class XmlParse : public ::testing::Test {
protected:
  void SetUp() override { m_Records = XmlLiveRecordCount(); }
  void TearDown() override { EXPECT_EQ(XmlLiveRecordCount(), m_Records) << "records leaked"; }
  long m_Records = 0;
};

struct ParseCase {
  const wchar_t* text;
  int code;
  int line;
  int column;
};

// Each malformed (or forgiven) input with its code and where it is reported.
TEST_F(XmlParse, ErrorCodesWithLineAndColumn) {
  const ParseCase cases[] = {
      // 1: wrong or missing end tags keep the tree
      {L"<a><b></a>", 1, 1, 11},
      {L"<a>", 1, 1, 4},
      {L"<a/></b><c/>", 1, 1, 9},
      {L"<a>\n  <b>text", 1, 2, 10},
      {L"<a b", 1, 1, 5},
      // 2: no element
      {L"hello", 2, 1, 6},
      {L"", 2, 1, 1},
      {L"<!-- only a comment -->", 2, 1, 24},
      {L"&nbsp;", 2, 1, 7},
      {L"<!-- unclosed", 2, 1, 5},  // an error before any element becomes warning 2
      // 4: "<" or "<?" without a name
      {L"<a><></a>", 4, 1, 6},
      {L"<a><?>", 4, 1, 7},
      // 5: "</" without name and ">"
      {L"<a></>", 5, 1, 7},
      {L"<a></a", 5, 1, 7},
      {L"<a></a b>", 5, 1, 9},
      // 6: an end tag that matches no open element
      {L"<a></b>", 6, 1, 8},
      {L"<a>\n<b>\n</c>", 6, 3, 5},
      {L"<a>\r<b>\r</c>", 6, 1, 13},  // a CR does not start a line
      // 7: a clear item without its close text
      {L"<a><!-- x</a>", 7, 1, 8},
      {L"<a><![CDATA[x<y</a>", 7, 1, 13},
      {L"<a><!DOCTYPE x", 7, 1, 13},
      {L"<a><!DOCTYPE x [ <!ENTITY e 'v'> </a>", 7, 1, 13},
      {L"<a><PRE>x</pre></a>", 7, 1, 9},
      {L"<a><Script>x</a>", 7, 1, 12},
      // 8: a token out of place in a start tag
      {L"<a \"x\">", 8, 1, 7},
      {L"<a b c \"d\">", 8, 1, 11},
      {L"<a b=>", 8, 1, 7},
      {L"<a b=<c/>", 8, 1, 7},
      {L"<a b <c/>", 8, 1, 7},
      {L"<a\n b='1'\n =x/>", 8, 3, 3},
      // 12: bad entities and character references
      {L"<a>&nbsp;</a>", 12, 1, 12},
      {L"<a>&#;</a>", 12, 1, 9},
      {L"<a>&#x;</a>", 12, 1, 10},
      {L"<a>&#0;</a>", 12, 1, 10},
      {L"<a>&#x0;</a>", 12, 1, 11},
      {L"<a>&#x110000;</a>", 12, 1, 16},
      {L"<a>&#1114112;</a>", 12, 1, 16},
      {L"<a>&#99999999999999999999;</a>", 12, 1, 29},
      {L"<a>&#xFFFFFFFFFFFFFFFF41;</a>", 12, 1, 28},
      {L"<a>&#12a;</a>", 12, 1, 12},
      {L"<a>&#65 </a>", 12, 1, 11},
      {L"<a>&amp</a>", 12, 1, 10},
      {L"<a>& </a>", 12, 1, 8},
      {L"<a b='&#;'/>", 12, 1, 11},
      {L"<a b=&bad;/>", 12, 1, 11},
  };
  for (const ParseCase& c : cases) {
    XmlParseResult result;
    CXmlNode node = CXmlNode::ParseText(c.text, nullptr, &result);
    EXPECT_EQ(result.errorCode, c.code) << c.text;
    EXPECT_EQ(result.line, c.line) << c.text;
    EXPECT_EQ(result.column, c.column) << c.text;
    EXPECT_EQ(node.IsEmpty(), c.code > 2) << c.text;
  }
}

TEST_F(XmlParse, CodesWithoutPosition) {
  XmlParseResult result;
  result.line = result.column = 5;
  EXPECT_TRUE(CXmlNode::ParseText(nullptr, nullptr, &result).IsEmpty());
  EXPECT_EQ(result.errorCode, 9);
  EXPECT_EQ(result.line, 0);
  EXPECT_EQ(result.column, 0);

  result.line = result.column = 5;
  EXPECT_TRUE(CXmlNode::ParseText(L"<a><c/></a>", L"b", &result).IsEmpty());
  EXPECT_EQ(result.errorCode, 11);
  EXPECT_EQ(result.line, 0);
  EXPECT_EQ(result.column, 0);

  // Success leaves line and column alone; no result record is fine too.
  result.line = result.column = 5;
  EXPECT_FALSE(CXmlNode::ParseText(L"<a/>", nullptr, &result).IsEmpty());
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(result.line, 5);
  EXPECT_FALSE(CXmlNode::ParseText(L"<a/>").IsEmpty());
  EXPECT_TRUE(CXmlNode::ParseText(L"<a></b>").IsEmpty());
}

TEST_F(XmlParse, ErrorTexts) {
  EXPECT_STREQ(GetXmlErrorText(0), L"No error");
  EXPECT_STREQ(GetXmlErrorText(1), L"Warning: Unmatched end tag");
  EXPECT_STREQ(GetXmlErrorText(7), L"Error: Unmatched clear tag end");
  EXPECT_STREQ(GetXmlErrorText(11), L"Error: First Tag not found");
  EXPECT_STREQ(GetXmlErrorText(13),
               L"Error: Character code above 255 is forbidden in MultiByte char mode.");
  EXPECT_STREQ(GetXmlErrorText(14),
               L"Error: unable to convert between WideChar and MultiByte chars");
  EXPECT_STREQ(GetXmlErrorText(20), L"Error: Base64 decode output buffer is too small");
  EXPECT_STREQ(GetXmlErrorText(21), L"Error: Elements nested too deeply");
  EXPECT_STREQ(GetXmlErrorText(-1), L"Unknown");
  EXPECT_STREQ(GetXmlErrorText(99), L"Unknown");
}

struct TreeCase {
  const wchar_t* text;
  int code;
  const wchar_t* tree;
};

// Each text parses with its code into its tree (as Dump writes it).
template <size_t N>
void ExpectTrees(const TreeCase (&cases)[N]) {
  for (const TreeCase& c : cases) {
    XmlParseResult result;
    CXmlNode node = CXmlNode::ParseText(c.text, nullptr, &result);
    EXPECT_EQ(result.errorCode, c.code) << c.text;
    EXPECT_EQ(Dump(node), c.tree) << c.text;
  }
}

TEST_F(XmlParse, Trees) {
  const TreeCase cases[] = {
      {L"<a><b></a>", 1, L"a{b}"},
      {L"<a>", 1, L"a"},
      {L"<a/></b><c/>", 1, L"a"},
      {L"hello", 2, L"#{'hello'}"},
      {L"&nbsp;", 2, L"#"},
      {L"<?xml version=\"1.0\"?><root/>", 0, L"?xml[version=1.0]{root}"},
      {L"<?xml version=1.0?>\n<r>x</r>", 0, L"?xml[version=1.0]{r{'x'}}"},
      {L"<!-- c --><a/>", 0, L"#{<!--| c |-->,a}"},
      {L"<a/><b/>", 0, L"#{a,b}"},
      {L"<a>x<!-- c -->y</a>", 0, L"a{'xy'}"},
      {L"<a>x<!--1-->y<!--2-->z</a>", 0, L"a{'xyz'}"},
      {L"<a><!-- c -->y</a>", 0, L"a{<!--| c |-->,'y'}"},
      {L"<a>x<![CDATA[c]]>y</a>", 0, L"a{'x',<![CDATA[|c|]]>,'y'}"},
      {L"<a> x </a>", 0, L"a{'x'}"},
      {L"<a> \t\r\n </a>", 0, L"a"},
      {L"<a b c='1' d=2/>", 0, L"a[b c=1 d=2]"},
      {L"<a b='x>y' c=\"it's\"/>", 0, L"a[b=x>y c=it's]"},
      {L"<a b='1' b='2'/>", 0, L"a[b=1 b=2]"},
      {L"<a b=\"&lt;&amp;&#65;\"/>", 0, L"a[b=<&A]"},
      {L"<a>&lt;&#65;&#x42;&AMP;&Quot;&apos;&gt;</a>", 0, L"a{'<AB&\"'>'}"},
      {L"<a><![CDATA[x<y]]></a>", 0, L"a{<![CDATA[|x<y|]]>}"},
      {L"<!DOCTYPE html><html/>", 0, L"#{<!DOCTYPE| html|>,html}"},
      {L"<!DOCTYPE d [<!ENTITY e 'v'>]><d/>", 0, L"#{<!DOCTYPE| d [<!ENTITY e 'v'>|]>,d}"},
      {L"<a><pre>x</pre><PRE><b>raw</b></PRE></a>", 0, L"a{pre{'x'},<PRE>|<b>raw</b>|</PRE>}"},
      {L"<a><Script>if (a<b) x();</Script></a>", 0, L"a{<Script>|if (a<b) x();|</Script>}"},
      {L"<A><b></B></a>", 0, L"A{b}"},  // end tags match without regard to case
      {L"<a>1<b/>2<c>3</c>4</a>", 0, L"a{'1',b,'2',c{'3'},'4'}"},
      {L"<a>x > y = z/>w</a>", 0, L"a{'x > y = z/>w'}"},
      {L"<a>'quoted <b/>' \"q\"</a>", 0, L"a{''quoted',b,'' \"q\"'}"},
      {L"<a></a >", 0, L"a"},
      {L"<a>< b/></a>", 0, L"a{b}"},  // blanks between tokens are skipped
      {L"<ab><a></ab>", 1, L"ab{a}"},
      {L"<r><?pi x='1'?><c/></r>", 0, L"r{?pi[x=1],c}"},
      {L"<a x='1'/>trailing", 0, L"#{a[x=1],'trailing'}"},
  };
  ExpectTrees(cases);
}

TEST_F(XmlParse, FirstTag) {
  const wchar_t* text = L"<?xml version=\"1.0\"?><root><x/></root>";
  XmlParseResult result;
  CXmlNode node = CXmlNode::ParseText(text, L"ROOT", &result);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(Dump(node), L"root{x}");
  EXPECT_TRUE(node.GetParent().IsEmpty());  // the rest of the tree is gone

  node = CXmlNode::ParseText(text, L"xml", &result);
  EXPECT_EQ(Dump(node), L"?xml[version=1.0]{root{x}}");
  node = CXmlNode::ParseText(L"<a/><b/>", L"b", &result);
  EXPECT_EQ(Dump(node), L"b");
  node = CXmlNode::ParseText(L"<a><b/></a>", L"", &result);  // empty: no selection
  EXPECT_EQ(Dump(node), L"a{b}");
  // Only declarations are entered; grandchildren of elements are not searched.
  node = CXmlNode::ParseText(L"<r><a><b/></a></r>", L"b", &result);
  EXPECT_EQ(result.errorCode, 11);
  EXPECT_TRUE(node.IsEmpty());
  // Names fold only A-Z.
  node = CXmlNode::ParseText(L"<\u00C9l/>", L"\u00E9l", &result);
  EXPECT_EQ(result.errorCode, 11);
}

TEST_F(XmlParse, CharacterReferencesAboveBmpBecomeSurrogatePairs) {
  CXmlNode node = CXmlNode::ParseText(L"<a>&#x1F600;&#128512;&#x10FFFF;&#xFFFF;</a>");
  ASSERT_EQ(node.GetTextCount(), 1);
  EXPECT_EQ(std::wstring(node.GetText(0)), L"\xD83D\xDE00\xD83D\xDE00\xDBFF\xDFFF\xFFFF");
  node = CXmlNode::ParseText(L"<a v='&#x10000;'/>");
  EXPECT_EQ(std::wstring(node.GetAttributeValue(0)), L"\xD800\xDC00");
  node = CXmlNode::ParseText(L"<a>&#00065;&#x000041;</a>");
  EXPECT_STREQ(node.GetText(0), L"AA");
}

TEST_F(XmlParse, OptionsChangeTextHandling) {
  SetXmlOptions(0, true, false, false);
  CXmlNode node = CXmlNode::ParseText(L"<a> x <!--c--> y </a>");
  SetXmlOptions(0, true, true, true);
  EXPECT_EQ(Dump(node), L"a{' x ',<!--|c|-->,' y '}");
}

TEST_F(XmlParse, NestingLimit) {
  // Exactly the limit parses, and writes and releases without deep recursion.
  std::wstring deepest = Repeat(L"<a>", XmlMaxNestingDepth) + Repeat(L"</a>", XmlMaxNestingDepth);
  XmlParseResult result;
  CXmlNode node = CXmlNode::ParseText(deepest.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, 0);
  ASSERT_FALSE(node.IsEmpty());
  int length = 0;
  wchar_t* text = CXmlNode::CreateXmlText(node, false, &length);
  EXPECT_EQ(std::wstring(text, size_t(length)), Repeat(L"<a>", XmlMaxNestingDepth - 1) + L"<a/>" +
                                                    Repeat(L"</a>", XmlMaxNestingDepth - 1));
  FreeXmlText(text);
  node.Release();

  // One more level fails with code 21 at the name of the element too deep.
  std::wstring tooDeep = Repeat(L"<a>", XmlMaxNestingDepth + 1);
  node = CXmlNode::ParseText(tooDeep.c_str(), nullptr, &result);
  EXPECT_TRUE(node.IsEmpty());
  EXPECT_EQ(result.errorCode, XmlErrorNestingTooDeep);
  EXPECT_EQ(result.line, 1);
  EXPECT_EQ(result.column, 3 * XmlMaxNestingDepth + 3);

  // Past it with and without end tags, and of declarations: an error, no crash.
  for (const wchar_t* part : {L"<a>", L"<a x='1'>", L"<?p>", L"<a><!--c-->"}) {
    std::wstring huge = Repeat(part, XmlMaxNestingDepth + 1) + L"text" + Repeat(L"</a>", 100);
    node = CXmlNode::ParseText(huge.c_str(), nullptr, &result);
    EXPECT_TRUE(node.IsEmpty()) << part;
    EXPECT_EQ(result.errorCode, XmlErrorNestingTooDeep) << part;
  }
  // 100,000 levels are no reason to refuse a text.
  std::wstring deep = Repeat(L"<a x='1'>", 100000) + L"text" + Repeat(L"</a>", 100000);
  node = CXmlNode::ParseText(deep.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_FALSE(node.IsEmpty());
}

TEST_F(XmlParse, LargeDocumentsParseInOnePass) {
  // About 10 MB of text: many siblings, a long text joined across comments, long texts and
  // attributes. A pass that is not linear would not finish.
  std::wstring text = L"<root>";
  for (int i = 0; i < 100000; ++i) text += L"<item id=\"42\" name='n &amp; m'>value &lt; 1</item>";
  text += L"<joined>";
  text += L"ab";
  for (int i = 1; i < 200000; ++i) text += L"<!---->ab";
  text += L"</joined><long>" + std::wstring(2000000, L'x') + L"</long>";
  text += L"<quotes>" + Repeat(L"'\" ", 300000) + L"</quotes></root>";
  ASSERT_GT(text.size(), 5000000u);
  XmlParseResult result;
  CXmlNode root = CXmlNode::ParseText(text.c_str(), nullptr, &result);
  ASSERT_EQ(result.errorCode, 0);
  EXPECT_EQ(root.GetChildCount(), 100003);
  EXPECT_STREQ(root.GetChild(99999).GetText(0), L"value < 1");
  EXPECT_EQ(std::wstring(root.GetChild(100000).GetText(0)), Repeat(L"ab", 200000));
  EXPECT_EQ(root.GetChild(100000).GetClearCount(), 0);
  EXPECT_EQ(wcslen(root.GetChild(100001).GetText(0)), 2000000u);

  int length = 0;
  wchar_t* written = CXmlNode::CreateXmlText(root, true, &length);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(size_t(length), wcslen(written));
  CXmlNode again = CXmlNode::ParseText(written, nullptr, &result);
  FreeXmlText(written);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(again.GetChildCount(), 100003);
}

}  // namespace

namespace {

// Random texts from XML-like fragments: every one ends with a code and, for a tree, writes
// and parses again; nothing crashes and nothing leaks.
TEST_F(XmlParse, RandomMalformedInputs) {
  const wchar_t* const fragments[] = {
      L"<",         L">",        L"/",         L"=",         L"'",   L"\"",        L"a",
      L"b",         L" ",        L"\n",        L"\r",        L"&",   L"&amp;",     L"&#",
      L"&#x",       L"41",       L";",         L"<!--",      L"-->", L"<![CDATA[", L"]]>",
      L"<!DOCTYPE", L"]>",       L"<?",        L"?>",        L"</",  L"/>",        L"<PRE>",
      L"</PRE>",    L"<Script>", L"</Script>", L"&#x1F600;", L"<a>", L"</a>",      L"<b x='1'>",
      L"</b>",      L"?",        L"[",         L"\u00E9",
  };
  const int fragmentCount = int(sizeof(fragments) / sizeof(fragments[0]));
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int trees = 0;
  for (int round = 0; round < 20000; ++round) {
    std::wstring text;
    int parts = 1 + int(next() % 40);
    for (int i = 0; i < parts; ++i) text += fragments[next() % fragmentCount];
    XmlParseResult result;
    CXmlNode node = CXmlNode::ParseText(text.c_str(), nullptr, &result);
    ASSERT_GE(result.errorCode, 0) << text;
    ASSERT_EQ(node.IsEmpty(), result.errorCode > 2) << text;
    if (result.errorCode != 0) {
      ASSERT_GE(result.line, 1) << text;
      ASSERT_GE(result.column, 1) << text;
    }
    if (node.IsEmpty()) continue;
    ++trees;
    for (bool format : {true, false}) {
      int length = -1;
      wchar_t* written = CXmlNode::CreateXmlText(node, format, &length);
      ASSERT_NE(written, nullptr) << text;
      ASSERT_EQ(size_t(length), wcslen(written)) << text;
      CXmlNode again = CXmlNode::ParseText(written, nullptr, &result);
      FreeXmlText(written);
    }
  }
  EXPECT_GT(trees, 1000);
}

}  // namespace

namespace {

// Walks the tree and checks that every record holds arrays of exactly its item counts.
void ExpectExactArrays(const CXmlNode& top) {
  std::vector<CXmlNode> pending(1, top);
  while (!pending.empty()) {
    CXmlNode node = pending.back();
    pending.pop_back();
    const XmlNodeRecord* r = XmlRecordAccess::Get(node);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->childCapacity, r->childCount);
    EXPECT_EQ(r->textCapacity, r->textCount);
    EXPECT_EQ(r->clearCapacity, r->clearCount);
    EXPECT_EQ(r->attributeCapacity, r->attributeCount);
    EXPECT_EQ(r->orderCapacity, XmlItemCount(r));
    EXPECT_EQ(r->children == nullptr, r->childCount == 0);
    EXPECT_EQ(r->order == nullptr, XmlItemCount(r) == 0);
    for (int i = 0; i < node.GetChildCount(); ++i) pending.push_back(node.GetChild(i));
  }
}

}  // namespace

// Elements that close reuse the blocks their predecessors grew and keep exact copies, at
// every depth, after a stray end tag and after growing past the first block.
TEST_F(XmlParse, ClosedElementsHoldExactArrays) {
  std::wstring text = L"<r>";
  for (int i = 0; i < 130; ++i)
    text += L"<s a='1' b='2'>t<!-- c --><x/>" + Repeat(L"<y k='v'>u<z/></y>", i % 7) + L"</s>";
  text += L"<w><v></w>tail</r>";
  XmlParseResult result;
  CXmlNode top = CXmlNode::ParseText(text.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, 1);  // the unclosed v
  ASSERT_EQ(top.GetChildCount(), 131);
  EXPECT_EQ(top.GetChild(129).GetChildCount(), 1 + 129 % 7);
  EXPECT_EQ(top.GetChild(3).GetAttributeCount(), 2);
  EXPECT_STREQ(top.GetChild(3).GetText(0), L"t");
  ExpectExactArrays(top);
}

// A parse that stops deep inside leaves the open elements owning what they were lent: the
// tree is released whole, nothing twice (the fixture counts the records).
TEST_F(XmlParse, StopsInsideOpenElementsReleaseEverything) {
  const wchar_t* stops[] = {L"<a><b x='1'><c>t</c><c><d>&nbsp;</d></c></b></a>",
                            L"<a><b><c/><c/><c><d x=></d></c></b></a>",
                            L"<a><b><c/><c><![CDATA[never closed</c></b></a>"};
  for (const wchar_t* text : stops) {
    XmlParseResult result;
    CXmlNode top = CXmlNode::ParseText(text, nullptr, &result);
    EXPECT_GT(result.errorCode, 2) << text;
    EXPECT_TRUE(top.IsEmpty()) << text;
  }
}

// Parsed records share heap chunks: a chunk goes with the last record carved from it, also
// when a child outlives its tree or a parse stops.
TEST_F(XmlParse, ChunksGoWithTheirLastRecord) {
  const long chunks = XmlLiveChunkCount();
  std::wstring text = L"<r>";
  for (int i = 0; i < 5000; ++i) text += L"<e a='1'>text</e>";
  text += L"<big>" + std::wstring(20000, L'x') + L"</big></r>";
  CXmlNode top = CXmlNode::ParseText(text.c_str());
  ASSERT_EQ(top.GetChildCount(), 5001);
  EXPECT_GT(XmlLiveChunkCount(), chunks + 1);
  CXmlNode kept = top.GetChild(2500);
  top.Release();
  EXPECT_EQ(XmlLiveChunkCount(), chunks + 1);
  EXPECT_STREQ(kept.GetText(0), L"text");
  kept.Release();
  EXPECT_EQ(XmlLiveChunkCount(), chunks);

  text.resize(text.size() - 4);
  text += L"<a></b>";
  EXPECT_TRUE(CXmlNode::ParseText(text.c_str()).IsEmpty());
  EXPECT_EQ(XmlLiveChunkCount(), chunks);
}

// A comment after a text stays in the tree unless a text follows it directly: whatever
// comes instead (an element, another raw item, the end tag, the end of the text or a stop)
// keeps it in its place.
TEST_F(XmlParse, CommentsAfterTextsStayUnlessATextFollows) {
  const TreeCase cases[] = {
      {L"<a>x<!--c--></a>", 0, L"a{'x',<!--|c|-->}"},
      {L"<a>x<!--c--><b/>y</a>", 0, L"a{'x',<!--|c|-->,b,'y'}"},
      {L"<a>x<!--c--><![CDATA[d]]>y</a>", 0, L"a{'x',<!--|c|-->,<![CDATA[|d|]]>,'y'}"},
      {L"<a>x<!--c--><!--d-->y</a>", 0, L"a{'x',<!--|c|-->,<!--|d|-->,'y'}"},
      {L"<a>x<!--c--> <!--d-->y</a>", 0, L"a{'x',<!--|c|-->,<!--|d|-->,'y'}"},
      {L"<a>x<!--c-->", 1, L"a{'x',<!--|c|-->}"},
      {L"<a/>x<!--c--></b>y", 1, L"#{a,'x',<!--|c|-->}"},
      {L"x<!--c-->&bad;", 2, L"#{'x',<!--|c|-->}"},
      {L"<r><a>x<!--c--></a>y</r>", 0, L"r{a{'x',<!--|c|-->},'y'}"},
  };
  ExpectTrees(cases);
}
