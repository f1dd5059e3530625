// The "xmltree" codecs called directly: depth in both directions, large texts, the order of
// generated names, and the message text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "engine/codecs/XmlTreeCodecs.h"
#include "foundation/Text.h"
#include "tests/common/TestText.h"

using namespace NQuorvel;

namespace {

// The number of nested "SubTags" levels below param, each holding one entry.
int SubTagDepth(const CParam& param) {
  int depth = 0;
  for (const CParam* p = &param; const CParam* subTags = p->FindChildByName(L"SubTags");) {
    EXPECT_EQ(subTags->GetChildCount(), 1);
    p = subTags->GetChildAt(0);
    ++depth;
  }
  return depth;
}

// The number of a generated name "ParamN".
int64_t GeneratedNumber(const CParam& param) {
  const std::wstring& name = param.GetKey().name;
  EXPECT_EQ(name.compare(0, 5, L"Param"), 0) << name;
  return _wtoi64(name.c_str() + 5);
}

TEST(XmlTree, MessageTextLoads) {
  EXPECT_EQ(CText(40129, L"").GetString(),
            L"The specified XML is invalid at line [LINE], column [COLUMN]");
  EXPECT_EQ(CText(40151, L"").GetString(), L"The XML text is too large to be written");
}

TEST(XmlTree, TextTooLargeToWriteIsAnError) {
  // 70,000 named levels indent to more than INT_MAX characters: an error, not an empty text.
  CParam named;
  CParam* p = &named;
  for (int i = 0; i < 70000; ++i) {
    p->FindChildByName(L"name", true)->SetValue(L"e");
    p = p->FindChildByName(L"subtags", true)->AddChild();
  }
  std::wstring output = L"old";
  EXPECT_EQ(EncodeXmlTree(named, output).GetErrorText(),
            L"\r\n- The XML text is too large to be written");
  EXPECT_EQ(output, L"");
}

TEST(XmlTree, DeepNestingFailsOnlyPastTheGuard) {
  // Past the guard, closed or not: its own message at the element that goes past it.
  const std::wstring expected =
      L"\r\n- The specified XML nests deeper than 1000000 elements at "
      L"line 1, column " +
      std::to_wstring(3 * XmlMaxNestingDepth + 3);
  EXPECT_EQ(CText(40154, L"").GetString(),
            L"The specified XML nests deeper than [NUMBER] elements at line [LINE], column "
            L"[COLUMN]");
  for (const std::wstring& text :
       {Repeat(L"<a>", XmlMaxNestingDepth + 1), Repeat(L"<a>", XmlMaxNestingDepth + 1) + L"</a>"}) {
    CParam target;
    target.SetValue(L"old");
    target.AddChild()->SetValue(L"old");
    EXPECT_EQ(DecodeXmlTree(target, text).GetErrorText(), expected);
    EXPECT_EQ(target.GetValue(), L"");
    EXPECT_EQ(target.GetChildCount(), 0);
  }
  // 100,000 levels decode, their text innermost.
  CParam target;
  std::wstring text = Repeat(L"<a>", 100000) + L"x" + Repeat(L"</a>", 100000);
  ASSERT_FALSE(DecodeXmlTree(target, text).IsNotEmpty());
  EXPECT_EQ(SubTagDepth(target), 99999);
  // Copied whole, and encoded again: the indented text of so many levels would need some
  // 5 * 10^9 tabs, more than a text holds, so that is a clean error; 2,000 levels come back.
  CParam copy;
  copy.CopyFrom(target);
  EXPECT_EQ(SubTagDepth(copy), 99999);
  std::wstring output;
  EXPECT_EQ(EncodeXmlTree(copy, output).GetErrorText(),
            L"\r\n- The XML text is too large to be written");
  text = Repeat(L"<a>", 2000) + L"x" + Repeat(L"</a>", 2000);
  ASSERT_FALSE(DecodeXmlTree(target, text).IsNotEmpty());
  ASSERT_FALSE(EncodeXmlTree(target, output).IsNotEmpty());
  CParam again;
  ASSERT_FALSE(DecodeXmlTree(again, output).IsNotEmpty());
  EXPECT_EQ(SubTagDepth(again), 1999);
}

TEST(XmlTree, DeepParameterTreesEncode) {
  // 100,000 nameless levels write nothing of their own: only the innermost element remains.
  CParam deep;
  CParam* p = &deep;
  for (int i = 0; i < 100000; ++i) p = p->FindChildByName(L"subtags", true)->AddChild();
  p->FindChildByName(L"name", true)->SetValue(L"x");
  p->FindChildByName(L"value", true)->SetValue(L"y");
  std::wstring output = L"old";
  EncodeXmlTree(deep, output);
  EXPECT_EQ(output, L"<x>y</x>\n");

  // 2,000 named levels, one tab more on each.
  const int levels = 2000;
  CParam named;
  p = &named;
  for (int i = 0; i < levels; ++i) {
    p->FindChildByName(L"name", true)->SetValue(L"e");
    if (i + 1 < levels) p = p->FindChildByName(L"subtags", true)->AddChild();
  }
  std::wstring expected;
  for (int i = 0; i + 1 < levels; ++i) expected += std::wstring(size_t(i), L'\t') + L"<e>\n";
  expected += std::wstring(size_t(levels - 1), L'\t') + L"<e/>\n";
  for (int i = levels - 2; i >= 0; --i) expected += std::wstring(size_t(i), L'\t') + L"</e>\n";
  EncodeXmlTree(named, output);
  EXPECT_EQ(output, expected);

  // And the text decodes to as many levels, one tree inside the parser's limit.
  CParam decoded;
  ASSERT_FALSE(DecodeXmlTree(decoded, Repeat(L"<e>", 1000) + Repeat(L"</e>", 1000)).IsNotEmpty());
  EXPECT_EQ(SubTagDepth(decoded), 999);
}

TEST(XmlTree, TenMegabytesRoundTrip) {
  // 100,000 elements of 105 characters each: decoding and encoding stay linear.
  const int count = 100000;
  std::wstring text = L"<list>\n";
  text.reserve(size_t(count) * 106 + 20);
  for (int i = 0; i < count; ++i) {
    std::wstring value = L"v" + IntToText(i);
    value += std::wstring(96 - value.size(), L'.');
    text += L"\t<i>" + value + L"</i>\n";
  }
  text += L"</list>\n";
  ASSERT_GT(text.size(), size_t(10000000));

  CParam target;
  ASSERT_FALSE(DecodeXmlTree(target, text).IsNotEmpty());
  const CParam* subTags = target.FindChildByName(L"SubTags");
  ASSERT_TRUE(subTags);
  ASSERT_EQ(subTags->GetChildCount(), count);
  EXPECT_EQ(subTags->GetChildAt(count - 1)->GetChildValue(L"Value").substr(0, 7), L"v99999.");
  EXPECT_EQ(subTags->GetChildAt(count - 1)->GetKey().index, count - 1);

  std::wstring output;
  EncodeXmlTree(target, output);
  EXPECT_TRUE(output == text);  // not EXPECT_EQ: a mismatch would print 20 MB
}

TEST(XmlTree, EntriesAreMadeInDocumentOrder) {
  // Each child's entry and its own entries are made before its next sibling's.
  CParam target;
  ASSERT_FALSE(DecodeXmlTree(target, L"<a><b y=\"1\"><c/></b><d z=\"2\"/></a>").IsNotEmpty());
  const CParam* subTags = target.FindChildByName(L"SubTags");
  const CParam& b = *subTags->GetChildAt(0);
  const CParam& d = *subTags->GetChildAt(1);
  const int64_t numbers[] = {
      GeneratedNumber(b), GeneratedNumber(*b.FindChildByName(L"Attibutes")->GetChildAt(0)),
      GeneratedNumber(*b.FindChildByName(L"SubTags")->GetChildAt(0)), GeneratedNumber(d),
      GeneratedNumber(*d.FindChildByName(L"Attibutes")->GetChildAt(0))};
  for (size_t i = 1; i < sizeof(numbers) / sizeof(numbers[0]); ++i)
    EXPECT_LT(numbers[i - 1], numbers[i]) << i;
}

TEST(XmlTree, ParamToXmlNodeUnderAParent) {
  CXmlNode parent = CXmlNode::CreateTopNode(L"p");
  CXmlNode node = parent;
  CParam param;
  param.FindChildByName(L"name", true)->SetValue(L"c");
  param.FindChildByName(L"value", true)->SetValue(L"1");
  ParamToXmlNode(param, node, false);
  EXPECT_TRUE(node.IsSameNode(parent));
  ASSERT_EQ(parent.GetChildCount(), 1);
  EXPECT_STREQ(parent.GetChild(0).GetName(), L"c");
  EXPECT_STREQ(parent.GetChild(0).GetText(0), L"1");

  CParam laidOut;
  XmlNodeToParam(laidOut, parent);
  EXPECT_EQ(laidOut.GetChildValue(L"Name"), L"p");
  EXPECT_EQ(laidOut.FindChildByName(L"SubTags")->GetChildAt(0)->GetChildValue(L"Value"), L"1");
}

// name (# for a generated one)=value{children}, generated names numbered only by place.
std::wstring DumpParam(const CParam& param) {
  const std::wstring& name = param.GetKey().name;
  std::wstring text = name.compare(0, 5, L"Param") == 0 ? L"#" : name;
  text += L"=" + param.GetValue();
  if (param.GetChildCount() > 0) {
    text += L"{";
    for (int32_t i = 0; i < param.GetChildCount(); ++i)
      text += DumpParam(*param.GetChildAt(i)) + L",";
    text += L"}";
  }
  return text;
}

// The decoder lays out the parser's items without a tree; it must give what laying out the
// parsed tree gives, error positions included: for chosen texts (the root's forms, texts
// joined across comments, stops) and for random ones.
TEST(XmlTree, DecodingMatchesTheParsedTreeLaidOut) {
  std::vector<std::wstring> texts = {
      L"<a x='1' y>t</a>",
      L"<a/><b/>",
      L"<a><b/></a><!-- after -->",
      L"<a>x</a>tail",
      L"lead<a/>",
      L"<!-- c --><a/>",
      L"<?xml version='1.0'?><r><s k=\"&lt;\"/>v</r>",
      L"x<!--c-->y<a/>",
      L"<a>x<!--1-->y<!--2-->z<b/>w</a>",
      L"<a><!--c-->y</a>",
      L"<a>x<!--c--><b/>y</a>",
      L"<a>x<!--c--><!--d-->y</a>",
      L"<a>&lt;&#65;</a>",
      L"<a><b></a>",
      L"<a/></b><c/>",
      L"hello",
      L"",
      L"<a>&bad;</a>",
      L"x<!--c-->&bad;",
      L"<a b=></a>",
      L"<a><?p q='1'?><c/></a>",
      L"<a><![CDATA[raw]]>t</a>",
      L"<a/><!--c",
  };
  const wchar_t* const fragments[] = {
      L"<",     L">",  L"/",   L"=",    L"'",         L"\"",        L"a",   L" ",        L"\n",
      L"&amp;", L"&#", L";",   L"<!--", L"-->",       L"<![CDATA[", L"]]>", L"<?",       L"?>",
      L"</",    L"/>", L"<a>", L"</a>", L"<b x='1'>", L"</b>",      L"t",   L"<!--c-->",
  };
  unsigned seed = 4711;
  for (int round = 0; round < 3000; ++round) {
    std::wstring text;
    for (int i = 0, parts = 1 + int((seed >> 16) % 30); i < parts; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += fragments[(seed >> 16) % (sizeof(fragments) / sizeof(fragments[0]))];
    }
    texts.push_back(text);
  }
  for (const std::wstring& text : texts) {
    XmlParseResult result;
    CXmlNode node = CXmlNode::ParseText(text.c_str(), nullptr, &result);
    CParam expected;
    std::wstring expectedError;
    if (result.errorCode == 0) {
      XmlNodeToParam(expected, node);
    } else {
      expectedError = L"\r\n- The specified XML is invalid at line " + IntToText(result.line) +
                      L", column " + IntToText(result.column);
    }
    CParam decoded;
    decoded.AddChild()->SetValue(L"old");
    EXPECT_EQ(DecodeXmlTree(decoded, text).GetErrorText(), expectedError) << text;
    EXPECT_EQ(DumpParam(decoded), DumpParam(expected)) << text;
  }
}

}  // namespace
