/*
 * Runs the XML node library through its searches, positions, deletions, updates, moves, copies and
 * file handling, then its Base64 coder, text conversions and escaping. Most node tests parse a
 * small literal, change the tree and compare the text Dump gives for it, so one comparison covers
 * names, values and document order together. The tests share a fixture that compares the number of
 * live node records before and after, which makes a lost reference fail the test that caused it.
 * The file tests work in a temporary folder and compare exact bytes. One test has to answer real
 * message boxes from a second thread while the loader blocks.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/AnsiCodePage.h"
#include "tests/common/TempFolder.h"
#include "tests/xml/XmlTestUtil.h"
#include "xml/XmlBase64.h"
#include "xml/XmlConvert.h"
#include "xml/XmlDocument.h"
#include "xml/XmlEscapeBuffer.h"
#include "xml/XmlNodeRecord.h"

namespace {

// Googletest builds a new fixture for each test and calls TearDown after the body has returned.
// The node handles that are locals of the body are gone by then, so the count must be back at the
// value SetUp took. A test that kept a node in a static variable would be reported as a leak.
class XmlExtras : public ::testing::Test {
protected:
  void SetUp() override { m_Records = XmlLiveRecordCount(); }
  void TearDown() override { EXPECT_EQ(XmlLiveRecordCount(), m_Records) << "records leaked"; }
  long m_Records = 0;
};

// ---- Search

TEST_F(XmlExtras, AttributesByName) {
  CXmlNode n = CXmlNode::ParseText(L"<r a='1' B='2' a='3' flag/>");
  EXPECT_TRUE(n.IsAttributeSet(L"b"));
  EXPECT_TRUE(n.IsAttributeSet(L"FLAG"));
  EXPECT_FALSE(n.IsAttributeSet(L"c"));
  EXPECT_FALSE(CXmlNode().IsAttributeSet(L"a"));
  EXPECT_STREQ(n.GetAttributeByName(L"A"), L"1");
  // With a pointer, the index is both the start of the search and its result: a hit leaves it one
  // past the match, so repeated calls walk through equal names. Here a is found at 0 (index 1),
  // then at 2 (index 3). A miss returns null and leaves the index at 3.
  int index = 0;
  EXPECT_STREQ(n.GetAttributeByName(L"a", &index), L"1");
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(n.GetAttributeByName(L"a", &index), L"3");
  EXPECT_EQ(index, 3);
  EXPECT_EQ(n.GetAttributeByName(L"a", &index), nullptr);
  EXPECT_EQ(index, 3);
  // A plain number counts matches instead of attributes: 1 asks for the second attribute named a,
  // which is a='3' at index 2. There is no third, so 2 gives null.
  EXPECT_STREQ(n.GetAttributeByName(L"a", 1), L"3");
  EXPECT_EQ(n.GetAttributeByName(L"a", 2), nullptr);
  EXPECT_EQ(n.GetAttributeByName(L"flag", 0), nullptr);  // found, without a value
}

TEST_F(XmlExtras, ChildrenByName) {
  // The children by index are 0 item x, 1 Item Y, 2 item without attributes, 3 other, 4 item with
  // a valueless id, 5 item y. Names match without regard to case, so five of the six count as
  // ITEM.
  CXmlNode n = CXmlNode::ParseText(
      L"<r><item id='x'/><Item id='Y'/><item/><other id/><item id/><item id='y'/></r>");
  EXPECT_EQ(n.CountChildrenByName(L"ITEM"), 5);
  EXPECT_EQ(n.CountChildrenByName(L"none"), 0);
  int index = 0;
  EXPECT_STREQ(n.GetChildByName(L"item", &index).GetAttributeValue(0), L"x");
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(n.GetChildByName(L"item", &index).GetAttributeValue(0), L"Y");
  EXPECT_EQ(index, 2);
  // Starting at 3 skips the element named other and stops at child 4, leaving 5. That child's id
  // has no value, so the check reads the attribute's name instead.
  index = 3;
  EXPECT_STREQ(n.GetChildByName(L"item", &index).GetAttributeName(0), L"id");
  EXPECT_EQ(index, 5);
  // A match number of -1 asks for the last match. It is the same element as match 4, the fifth
  // item.
  EXPECT_STREQ(n.GetChildByName(L"item", -1).GetAttributeValue(0), L"y");
  EXPECT_STREQ(n.GetChildByName(L"item", 4).GetAttributeValue(0), L"y");
  EXPECT_TRUE(n.GetChildByName(L"item", 5).IsEmpty());
  EXPECT_TRUE(n.GetChildByName(L"missing").IsEmpty());

  // The attribute's value is compared without regard to case as well: the search for y stops at Y
  // in child 1 and leaves 2. Going on from there finds child 5 and leaves 6, where nothing
  // remains.
  index = 0;
  EXPECT_STREQ(n.GetChildWithAttribute(L"item", L"ID", L"y", &index).GetAttributeValue(0), L"Y");
  EXPECT_EQ(index, 2);
  // item id (no value) ends its own test; the next match is the last item.
  EXPECT_STREQ(n.GetChildWithAttribute(L"item", L"id", L"y", &index).GetAttributeValue(0), L"y");
  EXPECT_EQ(index, 6);
  EXPECT_TRUE(n.GetChildWithAttribute(L"item", L"id", L"y", &index).IsEmpty());
  // Without a value argument the attribute only has to be present, so the valueless id of other is
  // a match here, though not when the value x is asked for.
  EXPECT_STREQ(n.GetChildWithAttribute(L"item", L"id").GetAttributeValue(0), L"x");
  EXPECT_TRUE(n.GetChildWithAttribute(L"other", L"id", L"x").IsEmpty());
  EXPECT_FALSE(n.GetChildWithAttribute(L"other", L"id").IsEmpty());
}

TEST_F(XmlExtras, NamesFoldOnlyAToZ) {
  // U+00C9 and U+00E9 are the capital and small form of one accented letter. They must stay
  // different, while the plain t and l after them still match T and L. Folding by the full Unicode
  // or locale rules would break the second and third checks.
  CXmlNode n = CXmlNode::ParseText(L"<r \u00C9t='1'><\u00C9l/></r>");
  EXPECT_TRUE(n.IsAttributeSet(L"\u00C9T"));
  EXPECT_FALSE(n.IsAttributeSet(L"\u00E9t"));
  EXPECT_EQ(n.CountChildrenByName(L"\u00E9l"), 0);
  EXPECT_EQ(n.CountChildrenByName(L"\u00C9L"), 1);
}

TEST_F(XmlExtras, EnumContents) {
  // The numbering runs through the attributes first and then the contents in document order: k is
  // 0, the text 1, the child 2, the CDATA section 3. The members that don't belong to the entry's
  // kind are empty or null. An index outside 0 to 3 gives XmlItemNone, and so does an empty node.
  CXmlNode n = CXmlNode::ParseText(L"<r k='v'>t<c/><![CDATA[x]]></r>");
  XmlContentEntry e = n.EnumContents(0);
  EXPECT_EQ(e.kind, XmlItemAttribute);
  EXPECT_STREQ(e.attribute.name, L"k");
  EXPECT_TRUE(e.child.IsEmpty());
  e = n.EnumContents(1);
  EXPECT_EQ(e.kind, XmlItemText);
  EXPECT_STREQ(e.text, L"t");
  e = n.EnumContents(2);
  EXPECT_EQ(e.kind, XmlItemChild);
  EXPECT_STREQ(e.child.GetName(), L"c");
  EXPECT_EQ(e.text, nullptr);
  e = n.EnumContents(3);
  EXPECT_EQ(e.kind, XmlItemClear);
  EXPECT_STREQ(e.clear.value, L"x");
  EXPECT_EQ(n.EnumContents(4).kind, XmlItemNone);
  EXPECT_EQ(n.EnumContents(-1).kind, XmlItemNone);
  EXPECT_EQ(CXmlNode().EnumContents(0).kind, XmlItemNone);
}

// ---- Positions

TEST_F(XmlExtras, PositionsInDocumentOrder) {
  // An index counts items of one kind, a position counts all contents together. The positions are
  // A 0, b 1, C 2, the comment 3, d 4 and the CDATA section 5, so text 1 is at position 2 and
  // clear 1 at position 5.
  CXmlNode n = CXmlNode::ParseText(L"<r>A<b/>C<!--x--><d/><![CDATA[y]]></r>");
  ASSERT_EQ(Dump(n), L"r{'A',b,'C',<!--|x|-->,d,<![CDATA[|y|]]>}");
  EXPECT_EQ(n.PositionOfText(0), 0);
  EXPECT_EQ(n.PositionOfText(1), 2);
  EXPECT_EQ(n.PositionOfText(5), 2);  // beyond the last: the last
  EXPECT_EQ(n.PositionOfText(-1), -1);
  EXPECT_EQ(n.PositionOfChild(0), 1);
  EXPECT_EQ(n.PositionOfChild(1), 4);
  EXPECT_EQ(n.PositionOfClear(0), 3);
  EXPECT_EQ(n.PositionOfClear(1), 5);

  // Texts are looked up by their stored pointer, not by their characters, so a literal with equal
  // text is not found. A null pointer stands for the first text.
  const wchar_t* c = n.GetText(1);
  EXPECT_EQ(n.IndexOfText(c), 1);
  EXPECT_EQ(n.IndexOfText(static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(n.IndexOfText(L"C"), -1);  // equal text, other pointer
  EXPECT_EQ(n.PositionOfText(c), 2);
  EXPECT_EQ(n.PositionOfText(static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(n.PositionOfText(L"A"), -1);

  // cdata is a local copy of the entry, so its own address is unknown to the node. The lookup by
  // entry must therefore go by what the entry holds. A null entry again means the first clear,
  // here the comment at 3.
  XmlClearEntry cdata = n.GetClear(1);
  EXPECT_EQ(n.IndexOfClear(cdata.value), 1);
  EXPECT_EQ(n.PositionOfClear(static_cast<const wchar_t*>(cdata.value)), 5);
  EXPECT_EQ(n.PositionOfClear(&cdata), 5);
  EXPECT_EQ(n.PositionOfClear(static_cast<const XmlClearEntry*>(nullptr)), 3);
  EXPECT_EQ(n.PositionOfClear(&g_EmptyXmlClear), -1);

  // A child is found by the record it refers to, which is why a new node that is also named d
  // gives -1. The overload with a name takes a match number, with -1 for the last match, and a
  // null name makes that number a plain child index.
  CXmlNode d = n.GetChild(1);
  EXPECT_EQ(n.PositionOfChild(d), 4);
  EXPECT_EQ(n.PositionOfChild(CXmlNode::CreateTopNode(L"d")), -1);
  EXPECT_EQ(n.PositionOfChild(L"D", 0), 4);
  EXPECT_EQ(n.PositionOfChild(L"b", -1), 1);
  EXPECT_EQ(n.PositionOfChild(L"b", 1), -1);
  EXPECT_EQ(n.PositionOfChild(static_cast<const wchar_t*>(nullptr), 1), 4);

  // The null pointer means the first text only where there is one; a node without texts answers
  // -1.
  CXmlNode bare = CXmlNode::CreateTopNode(L"bare");
  EXPECT_EQ(bare.PositionOfText(0), -1);
  EXPECT_EQ(bare.IndexOfText(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(CXmlNode().PositionOfChild(0), -1);
}

// ---- Deleting

TEST_F(XmlExtras, DeleteItems) {
  // Indexes close up after a deletion: once A is gone, C is text 0. An index out of range, a
  // negative one or a pointer the node doesn't store leaves the tree unchanged.
  CXmlNode n = CXmlNode::ParseText(L"<n>A<B/>C</n>");
  n.DeleteText(0);
  EXPECT_EQ(Dump(n), L"n{B,'C'}");
  EXPECT_STREQ(n.GetText(0), L"C");
  n.DeleteText(5);
  n.DeleteText(-1);
  n.DeleteText(L"C");  // not the stored pointer
  EXPECT_EQ(Dump(n), L"n{B,'C'}");
  n.DeleteText(n.GetText(0));
  EXPECT_EQ(Dump(n), L"n{B}");

  CXmlNode c = CXmlNode::ParseText(L"<c><!--1--><x/><![CDATA[2]]><![CDATA[3]]></c>");
  c.DeleteClear(0);
  EXPECT_EQ(Dump(c), L"c{x,<![CDATA[|2|]]>,<![CDATA[|3|]]>}");
  c.DeleteClear(c.GetClear(1).value);
  EXPECT_EQ(Dump(c), L"c{x,<![CDATA[|2|]]>}");
  // The entry is a local copy, so this deletion too must go by its contents. The DeleteClear(0)
  // that follows finds no clear left and does nothing.
  XmlClearEntry entry = c.GetClear(0);
  c.DeleteClear(&entry);
  EXPECT_EQ(Dump(c), L"c{x}");
  c.DeleteClear(0);
  EXPECT_EQ(Dump(c), L"c{x}");

  // Names ignore case, so deleting P takes p='1', the first match, and leaves P='3'. After that r
  // is attribute 2 and P is attribute 1, the indexes the next two deletions use.
  CXmlNode a = CXmlNode::ParseText(L"<a p='1' q='2' P='3' r='4'/>");
  a.DeleteAttribute(L"P");  // the first of that name
  EXPECT_EQ(Dump(a), L"a[q=2 P=3 r=4]");
  a.DeleteAttribute(2);
  EXPECT_EQ(Dump(a), L"a[q=2 P=3]");
  XmlAttributeEntry attribute = a.GetAttribute(1);
  a.DeleteAttribute(&attribute);
  EXPECT_EQ(Dump(a), L"a[q=2]");
  a.DeleteAttribute(7);
  a.DeleteAttribute(L"zz");
  a.DeleteAttribute(0);
  EXPECT_EQ(Dump(a), L"a");
}

// Deleting a node's content takes the node out of its parent and empties the records below it,
// even those a handle still refers to. The held handles stay usable, but they now refer to
// nameless nodes without parent or content.
TEST_F(XmlExtras, DeleteNodeContentEmptiesHeldRecords) {
  CXmlNode r = CXmlNode::ParseText(L"<r><a x='1'><b>t</b><c/></a><d/></r>");
  CXmlNode a = r.GetChild(0);
  CXmlNode b = a.GetChild(0);
  a.DeleteNodeContent();
  EXPECT_EQ(Dump(r), L"r{d}");
  EXPECT_EQ(Dump(a), L"#");
  EXPECT_TRUE(a.GetParent().IsEmpty());
  EXPECT_EQ(Dump(b), L"#");  // emptied although held
  EXPECT_TRUE(b.GetParent().IsEmpty());
  EXPECT_EQ(XmlLiveRecordCount(), m_Records + 4);  // r, d, a, b; c is freed
  CXmlNode().DeleteNodeContent();

  // A chain of 100000 levels would be likely to overflow the stack if the teardown called itself
  // once per level. node gives up the bottom record first, so that no handle other than deep's
  // refers into the chain.
  CXmlNode deep = CXmlNode::CreateTopNode(L"d");
  CXmlNode node = deep;
  for (int i = 0; i < 100000; ++i) node = node.AddChild(L"d");
  node.Release();
  deep.DeleteNodeContent();
  EXPECT_EQ(deep.GetChildCount(), 0);
}

// ---- Updating

TEST_F(XmlExtras, UpdateAttributes) {
  // A null name keeps the old one, and a null value takes the value away, as for added. An index
  // past the end adds an attribute, but only when a name is given: without one the call returns
  // null and changes nothing.
  CXmlNode n = CXmlNode::ParseText(L"<n a='1' b='2'/>");
  EXPECT_STREQ(n.UpdateAttribute(L"9", nullptr, 0)->value, L"9");
  EXPECT_STREQ(n.UpdateAttribute(L"8", L"bb", 1)->name, L"bb");
  EXPECT_EQ(Dump(n), L"n[a=9 bb=8]");
  EXPECT_STREQ(n.UpdateAttribute(L"x", L"added", 99)->name, L"added");
  EXPECT_EQ(n.UpdateAttribute(L"x", nullptr, 99), nullptr);
  EXPECT_EQ(Dump(n), L"n[a=9 bb=8 added=x]");
  n.UpdateAttribute(nullptr, nullptr, 2);
  EXPECT_EQ(Dump(n), L"n[a=9 bb=8 added]");

  // The last argument is the name to look for. If it is not found, an attribute is added under the
  // new name, or under the name looked for when the new one is null: hence missing=3 but other=4.
  // BB finds bb, which keeps its place and becomes renamed=5.
  n.UpdateAttribute(L"7", nullptr, L"A");
  n.UpdateAttribute(L"3", nullptr, L"missing");
  n.UpdateAttribute(L"4", L"other", L"missing2");
  n.UpdateAttribute(L"5", L"renamed", L"BB");
  EXPECT_EQ(Dump(n), L"n[a=7 renamed=5 added missing=3 other=4]");

  // An item's own text passed back in: copied first, or kept as the same block.
  n.UpdateAttribute(n.GetAttributeValue(0), n.GetAttributeName(0), 0);
  // The Owned calls take over the blocks passed to them, so nothing here frees the two copies made
  // below. When the block is the one the attribute already holds, freeing the old value before
  // storing the new would leave a dangling pointer.
  wchar_t* own = n.GetAttribute(1).value;
  n.UpdateAttributeOwned(own, nullptr, 1);
  n.UpdateAttributeOwned(XmlCopyText(L"6"), XmlCopyText(L"six"), L"other");
  EXPECT_EQ(Dump(n), L"n[a=7 renamed=5 added missing=3 six=6]");
  EXPECT_EQ(CXmlNode().UpdateAttribute(L"v", L"n", 0), nullptr);
}

TEST_F(XmlExtras, UpdateTextsAndClears) {
  // The index 9 lies past the two texts, so end is added behind y. A null text returns null and
  // leaves A in place. Passing a text's own block to UpdateTextOwned must hand back that same
  // pointer.
  CXmlNode n = CXmlNode::ParseText(L"<n>a<x/>b<!--c--><y/></n>");
  EXPECT_STREQ(n.UpdateText(L"A", 0), L"A");
  EXPECT_STREQ(n.UpdateText(L"B", n.GetText(1)), L"B");
  n.UpdateText(L"end", 9);
  n.UpdateText(n.GetText(0), 0);
  EXPECT_EQ(n.UpdateText(nullptr, 0), nullptr);
  wchar_t* own = const_cast<wchar_t*>(n.GetText(1));
  EXPECT_EQ(n.UpdateTextOwned(own, 1), own);
  EXPECT_EQ(Dump(n), L"n{'A',x,'B',<!--|c|-->,y,'end'}");

  // Updating a clear replaces its value and keeps its tags, so the comment stays a comment. An
  // index past the end adds a new clear, and with no tags given it becomes a CDATA section.
  EXPECT_STREQ(n.UpdateClear(L"C", 0)->openTag, L"<!--");  // tags kept
  n.UpdateClear(L"new", 5);
  EXPECT_STREQ(n.UpdateClear(L"C2", n.GetClear(0).value)->value, L"C2");
  XmlClearEntry entry = n.GetClear(1);
  n.UpdateClear(L"new2", &entry);
  n.UpdateClear(n.GetClear(1).value, 1);
  EXPECT_EQ(Dump(n), L"n{'A',x,'B',<!--|C2|-->,y,'end',<![CDATA[|new2|]]>}");
  EXPECT_EQ(CXmlNode().UpdateText(L"t", 0), nullptr);
}

// ---- Moving and copying

TEST_F(XmlExtras, MoveChildren) {
  // A target position is counted while the moved child is still in its old place. In {b,c,a},
  // moving b to 2 means before a, which gives {c,b,a}; counted after taking b out, it would have
  // landed at the end.
  CXmlNode r = CXmlNode::ParseText(L"<r><a/><b/><c/></r>");
  EXPECT_STREQ(r.AddChildNode(r.GetChild(0)).GetName(), L"a");
  EXPECT_EQ(Dump(r), L"r{b,c,a}");   // to its own parent's end: behind its last sibling
  r.AddChildNode(r.GetChild(0), 2);  // to a later position: before the item now there
  EXPECT_EQ(Dump(r), L"r{c,b,a}");
  r.AddChildNode(r.GetChild(2), 0);
  EXPECT_EQ(Dump(r), L"r{a,c,b}");

  // Adding a child that has a parent moves it: x loses y, and r gains it with its text. The handle
  // y follows the record and now reports r as the parent.
  CXmlNode x = CXmlNode::ParseText(L"<x><y>t</y>text</x>");
  CXmlNode y = x.GetChild(0);
  r.AddChildNode(y, 1);
  EXPECT_EQ(Dump(x), L"x{'text'}");
  EXPECT_EQ(Dump(r), L"r{a,y{'t'},c,b}");
  EXPECT_TRUE(y.GetParent().IsSameNode(r));

  CXmlNode top = CXmlNode::CreateTopNode(L"t");
  r.AddChildNode(top);
  top.Release();  // the parent holds it now
  EXPECT_EQ(Dump(r), L"r{a,y{'t'},c,b,t}");
}

TEST_F(XmlExtras, MoveChildrenOfNamelessNode) {
  // Text with several top elements is parsed into a nameless node that holds them. Adding such a
  // node moves its child elements instead of the node, in order from the given position, so a and
  // b land at 1 and 2. Its text stays behind, and the call returns the nameless node itself.
  CXmlNode r = CXmlNode::ParseText(L"<r><x/><y/></r>");
  CXmlNode nameless = CXmlNode::ParseText(L"<a/>text<b/>");
  ASSERT_EQ(Dump(nameless), L"#{a,'text',b}");
  EXPECT_TRUE(r.AddChildNode(nameless, 1).IsSameNode(nameless));
  EXPECT_EQ(Dump(r), L"r{x,a,b,y}");
  EXPECT_EQ(Dump(nameless), L"#{'text'}");
  EXPECT_TRUE(r.GetChild(1).GetParent().IsSameNode(r));
  nameless = CXmlNode::ParseText(L"<c/><d/>");
  r.AddChildNode(nameless);
  EXPECT_EQ(Dump(r), L"r{x,a,b,y,c,d}");
}

// A node can't be put below itself or one of its descendants, as the tree would turn into a loop
// cut off from its root. Such a call returns an empty node and changes nothing.
TEST_F(XmlExtras, MovesThatWouldFormCyclesAreRefused) {
  CXmlNode r = CXmlNode::ParseText(L"<r><a><b/></a></r>");
  CXmlNode a = r.GetChild(0);
  CXmlNode b = a.GetChild(0);
  EXPECT_TRUE(b.AddChildNode(r).IsEmpty());
  EXPECT_TRUE(b.AddChildNode(a).IsEmpty());
  EXPECT_TRUE(a.AddChildNode(a).IsEmpty());
  EXPECT_EQ(Dump(r), L"r{a{b}}");
  // Adding the nameless node would move its children p and s, and p contains q. The whole move is
  // refused, so s stays too, although s alone could have been moved.
  CXmlNode nameless = CXmlNode::ParseText(L"<p><q/></p><s/>");
  CXmlNode q = nameless.GetChild(0).GetChild(0);
  EXPECT_TRUE(q.AddChildNode(nameless).IsEmpty());
  EXPECT_EQ(Dump(nameless), L"#{p{q},s}");
  EXPECT_TRUE(r.AddChildNode(CXmlNode()).IsEmpty());
  EXPECT_TRUE(CXmlNode().AddChildNode(r).IsEmpty());
}

// The parsed top node is the XML declaration, with the element r as its child. A copy of r has no
// parent, its children point to the copy, and its texts are separate blocks, so the changes made
// to the copy must not show in the original. Only the tag strings are shared.
TEST_F(XmlExtras, DeepCopy) {
  CXmlNode r = CXmlNode::ParseText(
      L"<?xml version='1'?><r a='1' f>t<!--c--><b><c>x</c></b><![CDATA[d]]><e/></r>");
  CXmlNode element = r.GetChild(0);
  CXmlNode copy = element.DeepCopy();
  EXPECT_EQ(Dump(copy), Dump(element));
  EXPECT_TRUE(copy.GetParent().IsEmpty());
  EXPECT_TRUE(copy.GetChild(0).GetParent().IsSameNode(copy));
  EXPECT_EQ(copy.GetClear(0).openTag, element.GetClear(0).openTag);  // tags shared
  EXPECT_NE(copy.GetText(0), element.GetText(0));
  copy.GetChild(0).AddText(L"more");
  copy.UpdateAttribute(L"2", nullptr, 0);
  EXPECT_EQ(Dump(element), L"r[a=1 f]{'t',<!--|c|-->,b{c{'x'}},<![CDATA[|d|]]>,e}");
  CXmlNode declaration = r.DeepCopy();
  EXPECT_TRUE(declaration.IsDeclaration());
  EXPECT_EQ(WriteText(declaration, true), WriteText(r, true));
  EXPECT_TRUE(CXmlNode().DeepCopy().IsEmpty());

  // This chain checks that copying and writing also cope with 100000 levels. The text at the very
  // bottom shows that the copy reached the last one.
  CXmlNode deep = CXmlNode::CreateTopNode(L"d");
  CXmlNode node = deep;
  for (int i = 0; i < 100000; ++i) node = node.AddChild(L"d");
  node.AddText(L"bottom");
  node.Release();
  CXmlNode deepCopy = deep.DeepCopy();
  EXPECT_EQ(WriteText(deepCopy, false), WriteText(deep, false));
}

// ---- Files

std::string Utf16Bytes(const std::wstring& text, bool mark) {
  // On Windows a wchar_t is two bytes with the low byte first, so the memory of the string already
  // is UTF-16 little-endian: the letter a becomes 61 00. The mark FF FE goes in front when asked
  // for.
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return bytes;
}

// A file starts with the FF FE mark, and a plain element gets a declaration line before it. A node
// that is a declaration itself is written as it stands, without a second one.
TEST_F(XmlExtras, SaveToFile) {
  TempFolder temp(L"quorvel-xml");
  std::wstring path = temp.Path(L"save.xml");
  CXmlNode a = CXmlNode::CreateTopNode(L"a");
  a.AddAttribute(L"b", L"1");
  EXPECT_EQ(CXmlNode::SaveToFile(a, path.c_str(), true), 0);
  EXPECT_EQ(ReadTestFile(path),
            Utf16Bytes(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<a b=\"1\"/>\n", true));

  CXmlNode parsed = CXmlNode::ParseText(L"<?xml version=\"1.0\"?><root/>");
  ASSERT_TRUE(parsed.IsDeclaration());
  EXPECT_EQ(CXmlNode::SaveToFile(parsed, path.c_str(), false), 0);
  EXPECT_EQ(ReadTestFile(path), Utf16Bytes(L"<?xml version=\"1.0\"?><root/>", true));

  // Here the declaration is a child behind a text. It stays in that place, and none is written
  // ahead of the text.
  CXmlNode nameless = CXmlNode::CreateTopNode(nullptr);
  nameless.AddText(L"t");
  nameless.AddChild(L"xml", true);
  EXPECT_EQ(CXmlNode::SaveToFile(nameless, path.c_str(), false), 0);
  EXPECT_EQ(ReadTestFile(path), Utf16Bytes(L"t<?xml?>", true));

  // Saving an empty node reports success but creates no file. A folder that doesn't exist is an
  // error.
  std::wstring untouched = temp.Path(L"never.xml");
  EXPECT_EQ(CXmlNode::SaveToFile(CXmlNode(), untouched.c_str(), true), 0);
  EXPECT_EQ(ReadTestFile(untouched), "(missing)");
  std::wstring badFolder = temp.Path(L"no_such_folder\\x.xml");
  EXPECT_EQ(CXmlNode::SaveToFile(a, badFolder.c_str(), true), XmlErrorOpenForWriting);
}

TEST_F(XmlExtras, LoadFromFile) {
  TempFolder temp(L"quorvel-xml");
  std::wstring path = temp.Path(L"load.xml");
  CXmlNode original = CXmlNode::ParseText(L"<r a=\"&lt;1\">text \u00E9\u4E2D<b/></r>");
  ASSERT_EQ(CXmlNode::SaveToFile(original, path.c_str(), true), 0);
  XmlParseResult result;
  CXmlNode loaded = CXmlNode::LoadFromFile(path.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, 0);
  // The declaration written by SaveToFile holds the element.
  EXPECT_EQ(Dump(loaded), L"?xml[version=1.0 encoding=utf-16]{" + Dump(original) + L"}");
  // With a tag name, the loader returns the element of that name from inside the declaration, so
  // the result equals the node that was saved.
  loaded = CXmlNode::LoadFromFile(path.c_str(), L"r", &result);
  EXPECT_EQ(Dump(loaded), Dump(original));

  struct FileCase {
    std::string bytes;
    int code;
    std::wstring tree;
  } cases[] = {
      {"\xEF\xBB\xBF<a>caf\xC3\xA9 \xE2\x82\xAC</a>", 0, L"a{'caf\u00E9 \u20AC'}"},  // UTF-8
      {SystemAnsiBytes(L"<a>caf" + AnsiSampleLetters() + L"</a>"), 0,
       L"a{'caf" + AnsiSampleLetters() + L"'}"},  // the ANSI code page
      {Utf16Bytes(L"<a>wide text without mark</a>", false), 0, L"a{'wide text without mark'}"},
      {"", XmlErrorNoXmlData, L"(empty)"},
  };
  // The encoding is worked out from the bytes: a UTF-8 mark, no mark with ANSI letters, and UTF-16
  // without a mark. The empty file comes last, so the line checked after the loop is the one
  // reported for it.
  for (const FileCase& c : cases) {
    ASSERT_TRUE(WriteTestFile(path, c.bytes));
    loaded = CXmlNode::LoadFromFile(path.c_str(), nullptr, &result);
    EXPECT_EQ(result.errorCode, c.code) << c.bytes;
    EXPECT_EQ(Dump(loaded), c.tree) << c.bytes;
  }
  EXPECT_EQ(result.line, 0);

  ASSERT_TRUE(WriteTestFile(path, Utf16Bytes(L"<a>\n</b>", true)));
  loaded = CXmlNode::LoadFromFile(path.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, XmlErrorUnmatchedEndTag);
  EXPECT_EQ(result.line, 2);
  EXPECT_EQ(result.column, 5);

  // Without detection the bytes are UTF-16 little-endian.
  SetXmlOptions(0, false, true, true);
  ASSERT_TRUE(WriteTestFile(path, Utf16Bytes(L"<a>x</a>", true)));
  loaded = CXmlNode::LoadFromFile(path.c_str(), nullptr, &result);
  // The setting outlives the call that made it, so detection is turned on again before the tree is
  // checked; later loads would otherwise read their files as UTF-16.
  SetXmlOptions(0, true, true, true);
  EXPECT_EQ(Dump(loaded), L"a{'x'}");

  DeleteFileW(path.c_str());
  // The stale line number shows that a failed open also resets the result, instead of leaving the
  // values of an earlier load.
  result.line = 3;
  loaded = CXmlNode::LoadFromFile(path.c_str(), nullptr, &result);
  EXPECT_EQ(result.errorCode, XmlErrorFileNotFound);
  EXPECT_EQ(result.line, 0);
  EXPECT_TRUE(loaded.IsEmpty());
}

// Waits for a box with that caption, reads its text and presses OK.
std::wstring AnswerBox(const wchar_t* caption) {
  // 400 rounds of 25 ms give the box about ten seconds to appear. After that the marker text is
  // returned, so the test fails on a comparison instead of hanging in this loop.
  for (int i = 0; i < 400; ++i) {
    HWND box = FindWindowW(L"#32770", caption);
    if (box) {
      wchar_t text[4096] = L"";
      // 0xFFFF is the control id of a message box's text. It has to be read before OK is posted,
      // because the box and its controls disappear once it is answered.
      GetDlgItemTextW(box, 0xFFFF, text, 4096);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return L"(no box)";
}

TEST_F(XmlExtras, LoadFromFileOrExitShowsTheErrorAndReturns) {
  TempFolder temp(L"quorvel-xml");
  std::wstring path = temp.Path(L"exit.xml");
  ASSERT_TRUE(WriteTestFile(path, Utf16Bytes(L"<a/>", true)));
  CXmlNode loaded = CXmlNode::LoadFromFileOrExit(path.c_str(), nullptr);
  EXPECT_EQ(Dump(loaded), L"a");

  std::wstring text;
  // The loader doesn't return until its box is closed, so the thread that answers it must be
  // running before the call. The join comes before text is read, since the other thread writes it.
  std::thread watcher([&text] { text = AnswerBox(L"XML Parsing error"); });
  loaded = CXmlNode::LoadFromFileOrExit(path.c_str(), L"other");
  watcher.join();
  EXPECT_TRUE(loaded.IsEmpty());  // the process goes on
  EXPECT_EQ(text, L"XML Parsing error inside file '" + path +
                      L"'.\nError: First Tag not found\nAt line 0, column 0.\n"
                      L"First Tag should be 'other'.\n");

  ASSERT_TRUE(WriteTestFile(path, Utf16Bytes(L"<a>\n<b></a>", true)));
  std::thread watcher2([&text] { text = AnswerBox(L"XML Parsing error"); });
  loaded = CXmlNode::LoadFromFileOrExit(path.c_str(), nullptr);
  watcher2.join();
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(text, L"XML Parsing error inside file '" + path +
                      L"'.\nWarning: Unmatched end tag\nAt line 2, column 8.\n");
}

// ---- Base64

std::wstring Encode(XmlBase64& base64, const std::string& bytes, bool lineBreaks) {
  const wchar_t* text = base64.Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      int(bytes.size()), lineBreaks);
  // A null result becomes a visible marker, as a std::wstring must not be built from a null
  // pointer.
  return text ? text : L"(null)";
}

TEST_F(XmlExtras, Base64Encode) {
  XmlBase64 base64;
  EXPECT_EQ(Encode(base64, "abc", false), L"YWJj");
  EXPECT_EQ(Encode(base64, "ab", false), L"YWI=");
  EXPECT_EQ(Encode(base64, "a", false), L"YQ==");
  EXPECT_EQ(Encode(base64, "", false), L"");
  // The bytes FB FF 00 split into the six-bit values 62, 63, 60 and 0, which brings in the two
  // characters that are neither letters nor digits. The length is given explicitly because the
  // data contains a zero byte.
  EXPECT_EQ(Encode(base64, std::string("\xFB\xFF\x00", 3), false), L"+/8A");
  EXPECT_EQ(base64.Encode(nullptr, -1, false), nullptr);

  // Every length fits its buffer, with and without line breaks (an LF after each 18 groups).
  for (int count = 0; count <= 400; ++count) {
    std::string bytes;
    // The step of 7 has no factor in common with 256, so 256 bytes in a row contain every byte
    // value once.
    for (int i = 0; i < count; ++i) bytes += char(i * 7 + 3);
    for (bool lineBreaks : {false, true}) {
      std::wstring text = Encode(base64, bytes, lineBreaks);
      // Three bytes make one group of four characters, with the last group padded. For 54 bytes
      // that is 18 groups, 72 characters and one line feed at index 72, so 73 in all. The line
      // feed is written even when nothing follows it.
      size_t groups = (size_t(count) + 2) / 3;
      ASSERT_EQ(text.size(), groups * 4 + (lineBreaks ? groups / 18 : 0)) << count;
      if (lineBreaks && groups >= 18) {
        EXPECT_EQ(text[72], L'\n') << count;
      }
      int length = -1, code = -1;
      const unsigned char* decoded = base64.Decode(text.c_str(), &length, &code);
      EXPECT_EQ(code, 0) << count;
      ASSERT_EQ(length, count);
      // Decoding an empty text gives a null pointer with code 0, so count 0 needs the empty
      // literal in its place.
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(decoded ? decoded : (const unsigned char*)""),
                      size_t(length)),
          bytes);
    }
  }
}

TEST_F(XmlExtras, Base64Decode) {
  // Missing padding is only a warning, and the bytes read so far are still returned. Blanks, tabs
  // and line ends are skipped. Padding ends the data, so YQ==YWJj gives just a, with a warning. A
  // single character carries six bits, less than one byte, and therefore gives no result.
  struct DecodeCase {
    const wchar_t* text;
    int code;
    const char* bytes;  // nullptr: no result
  } cases[] = {
      {L"YWI=", 0, "ab"},
      {L"YWI", XmlWarningBase64Truncated, "ab"},
      {L" YW\tJj\r\n", 0, "abc"},
      {L"YWJjZA", XmlWarningBase64Truncated, "abcd"},
      {L"YWJjZA==", 0, "abcd"},
      {L"YQ==YWJj", XmlWarningBase64Truncated, "a"},
      {L"YQ=", XmlWarningBase64Truncated, "a"},
      {L"AAAA=", XmlErrorBase64BufferTooSmall, nullptr},
      {L"YW!j", XmlErrorBase64IllegalChar, nullptr},
      {L"YWJj\u0100", XmlErrorBase64IllegalChar, nullptr},
      {L"Y", XmlWarningBase64Length, nullptr},
      {L"", 0, nullptr},
  };
  XmlBase64 base64;
  for (const DecodeCase& c : cases) {
    int length = -1, code = -1;
    const unsigned char* decoded = base64.Decode(c.text, &length, &code);
    EXPECT_EQ(code, c.code) << c.text;
    if (!c.bytes) {
      EXPECT_EQ(decoded, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(decoded, nullptr) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded), size_t(length)), c.bytes)
        << c.text;
  }
  int code = -1;
  // Eight characters with two padding signs stand for 6 - 2 = 4 bytes. Five characters carry 30
  // bits, which hold 3 whole bytes, and the leftover is reported as a length warning. An illegal
  // character makes the size 0.
  EXPECT_EQ(XmlBase64::GetDecodedSize(L"YWJjZA==", &code), 4);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(XmlBase64::GetDecodedSize(L"YWJjZ", &code), 3);
  EXPECT_EQ(code, XmlWarningBase64Length);
  EXPECT_EQ(XmlBase64::GetDecodedSize(L"YW*", &code), 0);
  EXPECT_EQ(code, XmlErrorBase64IllegalChar);
}

// ---- Conversions and small functions

TEST_F(XmlExtras, Conversions) {
  // For whole numbers the default is used only when the text is null or empty; text without digits
  // gives 0, not the default. Reading stops at the first character that doesn't fit, so -7x is -7.
  EXPECT_EQ(XmlTextToLong(nullptr, 5), 5);
  EXPECT_EQ(XmlTextToLong(L"", 5), 5);
  EXPECT_EQ(XmlTextToLong(L"42", 5), 42);
  EXPECT_EQ(XmlTextToLong(L" -7x", 0), -7);
  EXPECT_EQ(XmlTextToLong(L"abc", 9), 0);
  EXPECT_EQ(XmlTextToInt(L"", -1), -1);
  EXPECT_EQ(XmlTextToInt(L"123", -1), 123);
  EXPECT_EQ(XmlTextToChar(L"65", 'x'), 'A');
  EXPECT_EQ(XmlTextToChar(nullptr, 'x'), 'x');

  // Here the default also replaces text that doesn't start with a number, such as abc, inf or a
  // sign and point without digits. An exponent without digits is ignored, so 1e is 1, and 0x10
  // stops at the x and gives 0.
  EXPECT_EQ(XmlTextToDouble(L"", 1.5), 1.5);
  EXPECT_EQ(XmlTextToDouble(nullptr, 1.5), 1.5);
  EXPECT_EQ(XmlTextToDouble(L"2.5", 0), 2.5);
  EXPECT_EQ(XmlTextToDouble(L"abc", 3.0), 3.0);
  EXPECT_EQ(XmlTextToDouble(L" -1.25e2xyz", 0), -125.0);
  EXPECT_EQ(XmlTextToDouble(L".5", 0), 0.5);
  EXPECT_EQ(XmlTextToDouble(L"5.", 0), 5.0);
  EXPECT_EQ(XmlTextToDouble(L"1e", 0), 1.0);
  EXPECT_EQ(XmlTextToDouble(L"+.", 7), 7.0);
  EXPECT_EQ(XmlTextToDouble(L"0x10", 9), 0.0);
  EXPECT_EQ(XmlTextToDouble(L"inf", 2), 2.0);

  EXPECT_STREQ(XmlTextOrDefault(nullptr, L"d"), L"d");
  EXPECT_STREQ(XmlTextOrDefault(L"t", L"d"), L"t");

  // The second argument selects the encoding: 1 reads UTF-8, 0 the ANSI code page. The caller owns
  // the returned block and gives it back with FreeXmlText.
  wchar_t* utf8 = MultiByteToXmlText("caf\xC3\xA9", 1);
  EXPECT_STREQ(utf8, L"caf\u00E9");
  FreeXmlText(utf8);
  wchar_t* ansi = MultiByteToXmlText(SystemAnsiBytes(L"caf" + AnsiSampleLetters()).c_str(), 0);
  EXPECT_EQ(std::wstring(ansi), L"caf" + AnsiSampleLetters());
  FreeXmlText(ansi);
  EXPECT_EQ(MultiByteToXmlText(nullptr, 1), nullptr);
}

TEST_F(XmlExtras, EscapeBuffer) {
  // One buffer serves texts that get longer and then shorter, so a short result must not show the
  // remains of a longer one. A null text gives an empty string, and the buffer can be used again
  // after Free.
  XmlEscapeBuffer buffer;
  EXPECT_STREQ(buffer.Encode(L"a<b"), L"a&lt;b");
  EXPECT_STREQ(buffer.Encode(L"\"long\" & 'longer' text"),
               L"&quot;long&quot; &amp; &apos;longer&apos; text");
  EXPECT_STREQ(buffer.Encode(L"x"), L"x");
  EXPECT_STREQ(buffer.Encode(nullptr), L"");
  buffer.Free();
  EXPECT_STREQ(buffer.Encode(L">"), L"&gt;");
}

}  // namespace
