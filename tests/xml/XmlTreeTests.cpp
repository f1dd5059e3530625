/*
 * Builds trees by hand through CXmlNode handles, or parses one, then edits, copies and releases
 * them and compares the result with Dump's one-line picture. Two rules run through the cases:
 * items of different kinds share one document order while each kind keeps its own index, and a
 * record lives as long as a handle or a living parent holds it. The fixture counts live records
 * around each test, so a test that drops a tree wrongly fails in TearDown even when its own checks
 * pass. The parse options are global to the process, so a test that changes them has to put them
 * back.
 */
#include <gtest/gtest.h>

#include "tests/xml/XmlTestUtil.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"

namespace {

// Every test starts and must end without live records of its own.
class XmlTree : public ::testing::Test {
protected:
  // The test compares with a baseline and not with zero, so records held elsewhere in the process
  // don't count against it. TearDown runs after the test body has returned, when its local handles
  // are already destroyed.
  void SetUp() override { m_Records = XmlLiveRecordCount(); }
  void TearDown() override { EXPECT_EQ(XmlLiveRecordCount(), m_Records) << "records leaked"; }
  long m_Records = 0;
};

// An empty handle can be read and built on without a check first. Getters give 0, nullptr or
// another empty node. Refused builders differ by type: AddText gives nullptr, while AddAttribute
// and AddClear give the address of a shared global empty entry, so their callers must compare with
// that address and not with nullptr.
TEST_F(XmlTree, EmptyNodeGettersAndBuilders) {
  CXmlNode empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetName(), nullptr);
  EXPECT_EQ(empty.GetChildCount(), 0);
  EXPECT_EQ(empty.GetAttributeCount(), 0);
  EXPECT_EQ(empty.GetTextCount(), 0);
  EXPECT_EQ(empty.GetClearCount(), 0);
  EXPECT_EQ(empty.GetElementCount(), 0);
  EXPECT_TRUE(empty.GetChild(0).IsEmpty());
  EXPECT_EQ(empty.GetText(0), nullptr);
  EXPECT_EQ(empty.GetAttribute(0).name, nullptr);
  EXPECT_EQ(empty.GetAttributeValue(0), nullptr);
  EXPECT_EQ(empty.GetClear(0).value, nullptr);
  EXPECT_TRUE(empty.GetParent().IsEmpty());
  EXPECT_FALSE(empty.IsDeclaration());
  EXPECT_TRUE(empty.AddChild(L"a").IsEmpty());
  EXPECT_EQ(empty.AddText(L"x"), nullptr);
  EXPECT_EQ(empty.AddAttribute(L"a", L"1"), &g_EmptyXmlAttribute);
  EXPECT_EQ(empty.AddClear(L"v"), &g_EmptyXmlClear);
  EXPECT_TRUE(GetEmptyXmlNode().IsEmpty());
}

TEST_F(XmlTree, BuildAndReadBack) {
  CXmlNode top = CXmlNode::CreateTopNode(L"top");
  ASSERT_FALSE(top.IsEmpty());
  CXmlNode decl = top.AddChild(L"pi", true);
  EXPECT_TRUE(decl.IsDeclaration());
  const wchar_t* source = L"hello";
  const wchar_t* stored = top.AddText(source);
  EXPECT_NE(stored, source);  // copied
  EXPECT_STREQ(stored, L"hello");
  const XmlAttributeEntry* attribute = top.AddAttribute(L"id", L"7");
  EXPECT_STREQ(attribute->name, L"id");
  top.AddAttribute(L"flag", nullptr);
  const XmlClearEntry* clear = top.AddClear(L"raw<");
  EXPECT_STREQ(clear->openTag, L"<![CDATA[");
  EXPECT_STREQ(clear->closeTag, L"]]>");
  top.AddClear(L"c", L"<!--", L"-->");

  EXPECT_EQ(top.GetChildCount(), 1);
  EXPECT_EQ(top.GetTextCount(), 1);
  EXPECT_EQ(top.GetClearCount(), 2);
  EXPECT_EQ(top.GetAttributeCount(), 2);
  // All kinds count here: 1 child, 1 text, 2 clear items and 2 attributes make 6. Dump relies on
  // the attributes coming first in this numbering and starts its content at index 2.
  EXPECT_EQ(top.GetElementCount(), 6);
  EXPECT_EQ(top.GetAttributeValue(1), nullptr);  // an attribute without value is kept
  EXPECT_STREQ(top.GetAttributeName(1), L"flag");
  EXPECT_TRUE(decl.GetParent().IsSameNode(top));
  EXPECT_TRUE(top.GetParent().IsEmpty());
  EXPECT_EQ(Dump(top), L"top[id=7 flag]{?pi,'hello',<![CDATA[|raw<|]]>,<!--|c|-->}");

  // A missing name or value refuses the whole item, so the count below is still 6.
  EXPECT_TRUE(top.AddChild(nullptr).IsEmpty());
  EXPECT_EQ(top.AddText(nullptr), nullptr);
  EXPECT_EQ(top.AddAttribute(nullptr, L"v"), &g_EmptyXmlAttribute);
  EXPECT_EQ(top.AddClear(nullptr), &g_EmptyXmlClear);
  EXPECT_EQ(top.GetElementCount(), 6);
}

TEST_F(XmlTree, IndexesOutOfRange) {
  CXmlNode top = CXmlNode::CreateTopNode(L"a");
  top.AddChild(L"b");
  top.AddText(L"t");
  top.AddAttribute(L"n", L"v");
  // With one child, text and attribute each, 1 is the first index past the end. There is no clear
  // item at all, so there every index is out of range.
  for (int index : {-1, 1, 1000}) {
    EXPECT_TRUE(top.GetChild(index).IsEmpty()) << index;
    EXPECT_EQ(top.GetText(index), nullptr) << index;
    XmlAttributeEntry entry = top.GetAttribute(index);
    EXPECT_EQ(entry.name, nullptr);
    EXPECT_EQ(entry.value, nullptr);
    EXPECT_EQ(top.GetClear(index).value, nullptr);
  }
  EXPECT_STREQ(top.GetChild(0).GetName(), L"b");
}

TEST_F(XmlTree, NamelessTopNode) {
  CXmlNode top = CXmlNode::CreateTopNode(nullptr);
  EXPECT_FALSE(top.IsEmpty());
  EXPECT_EQ(top.GetName(), nullptr);
  EXPECT_FALSE(top.AddChild(L"x").IsEmpty());
}

TEST_F(XmlTree, InsertInDocumentOrder) {
  CXmlNode top = CXmlNode::CreateTopNode(L"n");
  top.AddText(L"A");
  top.AddChild(L"B");
  top.AddText(L"C");
  // The position counts items of all kinds, so 0 puts the text before A, and the text indexes of A
  // and C move up by one.
  top.AddText(L"new", 0);
  EXPECT_EQ(Dump(top), L"n{'new','A',B,'C'}");
  EXPECT_STREQ(top.GetText(0), L"new");
  EXPECT_STREQ(top.GetText(1), L"A");
  EXPECT_STREQ(top.GetText(2), L"C");
  // In the middle, before a later item of the same kind, and past the end.
  top.AddChild(L"D", false, 3);
  // D has just gone in at 3, giving new, A, B, D, C. E at 3 pushes D to 4. Two texts stand before
  // that place, so E becomes text 2 and C moves to text 3: the index within a kind must follow
  // document order, not the order of the calls.
  top.AddText(L"E", 3);
  top.AddClear(L"F", nullptr, nullptr, 99);
  EXPECT_EQ(Dump(top), L"n{'new','A',B,'E',D,'C',<![CDATA[|F|]]>}");
  EXPECT_STREQ(top.GetText(2), L"E");
  EXPECT_STREQ(top.GetText(3), L"C");
  EXPECT_STREQ(top.GetChild(1).GetName(), L"D");
}

TEST_F(XmlTree, ChildOutlivesReleasedRoot) {
  CXmlNode child;
  {
    CXmlNode root = CXmlNode::CreateTopNode(L"root");
    CXmlNode c = root.AddChild(L"c");
    c.AddText(L"text");
    c.AddAttribute(L"k", L"v");
    c.AddChild(L"grand").AddText(L"g");
    root.AddChild(L"sibling");
    // This handle is declared outside the block, so it is the only one left when root, c and the
    // rest of the tree go.
    child = root.GetChild(0);
  }
  ASSERT_FALSE(child.IsEmpty());
  EXPECT_TRUE(child.GetParent().IsEmpty());
  EXPECT_EQ(Dump(child), L"c[k=v]{'text',grand{'g'}}");
  EXPECT_EQ(XmlLiveRecordCount(), m_Records + 2);  // c and grand; root and sibling are gone
}

TEST_F(XmlTree, HandleCopiesAndAssignments) {
  CXmlNode a = CXmlNode::CreateTopNode(L"a");
  CXmlNode& alias = a;
  a = alias;  // itself: nothing changes
  EXPECT_STREQ(a.GetName(), L"a");
  CXmlNode copy(a);
  EXPECT_TRUE(copy.IsSameNode(a));
  copy = a;
  EXPECT_TRUE(copy.IsSameNode(a));

  // The only handle of a tree takes a child of that tree: the child is held before the tree
  // is released.
  a.AddChild(L"b").AddText(L"kept");
  // Leaves a as the only handle on the tree, which the assignment below depends on.
  copy.Release();
  CXmlNode child = a.GetChild(0);
  a = child;
  child.Release();
  EXPECT_EQ(Dump(a), L"b{'kept'}");
  EXPECT_TRUE(a.GetParent().IsEmpty());
  a = CXmlNode();
  EXPECT_TRUE(a.IsEmpty());
}

TEST_F(XmlTree, ReleasingDeepAndWideTreesFreesEveryRecordOnce) {
  {
    // 100,000 levels: release walks without recursion.
    CXmlNode top = CXmlNode::CreateTopNode(L"deep");
    CXmlNode node = top;
    for (int i = 0; i < 100000; ++i) node = node.AddChild(L"d");
    node.Release();
    CXmlNode wide = top.AddChild(L"wide");
    for (int i = 0; i < 10000; ++i) wide.AddChild(L"w").AddText(L"x");
    // The sum is 1 top, 100,000 levels, 1 wide and 10,000 children of it, so 110,002. Texts are
    // not records and add nothing.
    EXPECT_EQ(XmlLiveRecordCount(), m_Records + 110002);
  }
  // A kept grandchild survives with its own subtree.
  CXmlNode kept;
  {
    CXmlNode top = CXmlNode::CreateTopNode(L"t");
    CXmlNode node = top;
    for (int i = 0; i < 1000; ++i) node = node.AddChild(L"d");
    kept = top.GetChild(0).GetChild(0);
  }
  // The chain has 1,001 records. Only t and the first d stand above kept, so 999 stay alive until
  // kept itself is destroyed at the end of the test.
  EXPECT_EQ(XmlLiveRecordCount(), m_Records + 999);
}

TEST_F(XmlTree, CopyTextLengths) {
  // A given length cuts the copy and still terminates it; without one the whole text is copied.
  // The caller frees each copy with FreeXmlText, which accepts nullptr.
  wchar_t* part = XmlCopyText(L"abcdef", 3);
  EXPECT_STREQ(part, L"abc");
  FreeXmlText(part);
  wchar_t* whole = XmlCopyText(L"abcdef");
  EXPECT_STREQ(whole, L"abcdef");
  FreeXmlText(whole);
  EXPECT_EQ(XmlCopyText(nullptr), nullptr);
  FreeXmlText(nullptr);
}

TEST_F(XmlTree, OwnedFormsTakeTheirTexts) {
  CXmlNode top = CXmlNode::CreateTopNodeOwned(XmlCopyText(L"own"), false);
  wchar_t* text = XmlCopyText(L"t");
  // The node keeps the very buffer it is given, hence the same pointer comes back, and the test
  // must not free it afterwards. Position -1 appends, so text, clear item and child end up in the
  // order of the calls.
  EXPECT_EQ(top.AddTextOwned(text, -1, 50), text);
  top.AddAttributeOwned(XmlCopyText(L"n"), XmlCopyText(L"v"), 50);
  top.AddClearOwned(XmlCopyText(L"c"), nullptr, nullptr, -1, 50);
  EXPECT_FALSE(top.AddChildOwned(XmlCopyText(L"k"), false, -1, 50).IsEmpty());
  EXPECT_EQ(Dump(top), L"own[n=v]{'t',<![CDATA[|c|]]>,k}");
  // Nothing added: the texts are freed at once (no leak, no crash).
  CXmlNode empty;
  EXPECT_EQ(empty.AddTextOwned(XmlCopyText(L"x"), -1, 0), nullptr);
  EXPECT_EQ(top.AddAttributeOwned(nullptr, XmlCopyText(L"v"), 0), &g_EmptyXmlAttribute);
}

TEST_F(XmlTree, OptionsAndVersion) {
  // These defaults hold only while each test that calls SetXmlOptions restores them, since all
  // tests in the process share the one g_XmlOptions.
  EXPECT_TRUE(g_XmlOptions.TrimWhiteSpace);
  EXPECT_TRUE(g_XmlOptions.JoinTextAroundComments);
  EXPECT_TRUE(g_XmlOptions.AutoDetectFileEncoding);
  EXPECT_EQ(g_XmlOptions.MultiByteEncoding, 1);
  EXPECT_EQ(SetXmlOptions(0, false, false, false), 0);
  EXPECT_EQ(g_XmlOptions.MultiByteEncoding, 1);  // 0 keeps the encoding
  EXPECT_FALSE(g_XmlOptions.TrimWhiteSpace);
  EXPECT_FALSE(g_XmlOptions.JoinTextAroundComments);
  EXPECT_FALSE(g_XmlOptions.AutoDetectFileEncoding);
  SetXmlOptions(2, true, true, true);
  EXPECT_EQ(g_XmlOptions.MultiByteEncoding, 2);
  // Puts the encoding and the three switches back to the values checked at the start.
  SetXmlOptions(1, true, true, true);
  EXPECT_STREQ(GetXmlVersionText(), L"v2.38");
}

// A parsed tree keeps each element's arrays and texts in the element's own block; every edit
// must treat them as a tree built item by item does (the deep copy is built that way):
// nothing freed twice or on its own, arrays that grow move out, pointers stay valid.
TEST_F(XmlTree, ParsedElementsEditLikeBuiltOnes) {
  const wchar_t* text =
      L"<r a='1' b='2' c><!--k-->t1<x p='q'>u</x>t2<![CDATA[d]]><y/>t3<z><w/></z></r>";
  CXmlNode parsed = CXmlNode::ParseText(text);
  // The copy is taken before any edit, so both trees begin with equal content and differ only in
  // how it is stored.
  CXmlNode built = parsed.DeepCopy();
  ASSERT_EQ(Dump(parsed), Dump(built));
  int steps = 0;
  // The same script runs on both trees, so a difference at the end comes from the storage and not
  // from the edits.
  for (CXmlNode* tree : {&parsed, &built}) {
    CXmlNode& r = *tree;
    const wchar_t* kept = r.GetText(1);  // stays valid while other items change
    r.UpdateText(L"T1", 0);
    // Here the text to replace is named by its stored pointer, not by its index.
    r.UpdateText(L"T3", r.GetText(2));
    r.AddText(L"t4");  // the arrays grow out of the block
    r.DeleteText(3);
    r.UpdateAttribute(L"one", nullptr, 0);
    // The arguments are new value, new name, then the name to look for: b='2' becomes B=two.
    r.UpdateAttribute(L"two", L"B", L"b");
    r.DeleteAttribute(L"c");
    r.AddAttribute(L"d", L"4");
    // The name passed in is the stored text of the attribute being deleted, so it must stay
    // readable until the match is made. That removes a and leaves B and d.
    r.DeleteAttribute(r.GetAttribute(0).name);
    // Only the value changes; the item keeps its comment tags and shows as K between them.
    r.UpdateClear(L"K", 0);
    r.DeleteClear(1);
    r.AddClear(L"e");
    CXmlNode x = r.GetChildByName(L"x");
    x.UpdateAttributeOwned(XmlCopyText(L"Q"), XmlCopyText(L"P"), 0);
    x.DeleteText(0);  // its only text: the array goes
    r.AddChild(L"v", false, 0);
    // The node is moved, not copied: w leaves z and lands right after v, which was just put at 0.
    // Positions count content only, so the attributes of r don't shift them.
    r.AddChildNode(r.GetChildByName(L"z").GetChild(0), 1);  // w moves up
    r.GetChildByName(L"y").AddText(L"in y");
    // This takes z itself out of r as well as its content, which is why the expected picture has
    // no z.
    r.GetChildByName(L"z").DeleteNodeContent();
    // The text array has grown and lost entries since, but t2 was never edited, so its characters
    // must not have moved.
    EXPECT_STREQ(kept, L"t2");
    ++steps;
  }
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Dump(parsed), Dump(built));
  EXPECT_EQ(Dump(parsed),
            L"r[B=two d=4]{v,w,<!--|K|-->,'T1',x[P=Q],'t2',y{'in y'},'T3',<![CDATA[|e|]]>}");
  EXPECT_EQ(WriteText(parsed, false), WriteText(built, false));
}

}  // namespace
