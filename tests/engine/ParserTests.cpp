/*
 * Runs template texts through CParser and checks the part tree, the source positions and the error
 * lines that come out. The table tests parse one text per row; for a valid text, Dump flattens the
 * tree into a string, so a single comparison covers shape, names and values together. Rows with
 * faulty texts compare the complete formatted error line instead. The tests at the end use extreme
 * nesting and a ten megabyte template. There ChainDepth measures the tree with a loop, because
 * Dump recurses once per level and would need stack in proportion to the depth.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Parser.h"
#include "foundation/Text.h"

using namespace NQuorvel;

namespace {

// Compact form of a tree: literals 'text', calls name(arguments), flags x, quoted values
// x="v", qualifier values x=q, content values x:[parts]; siblings separated by a blank.
// With positions, each literal, call and argument is followed by @line:column.
void Dump(const CParsePart& part, bool positions, std::wstring& out) {
  // The root case does not call this, so a dump with positions shows no place for the root;
  // PositionsAndRoot checks that one field by field.
  auto at = [&](const CParsePart& p) {
    if (positions)
      out += L"@" + std::to_wstring(p.position.line) + L":" + std::to_wstring(p.position.column);
  };
  auto list = [&](const CParsePart& p) {
    for (size_t i = 0; i < p.children.size(); ++i) {
      if (i) out += L" ";
      Dump(*p.children[i].Get(), positions, out);
    }
  };
  switch (part.type) {
    case PartRoot: list(part); break;
    case PartLiteral:
      // Values go out raw, with no escaping. A quoted value a"b therefore dumps as x="a"b", and a
      // value of two quote characters as four quotes in a row.
      out += L"'" + part.value + L"'";
      at(part);
      break;
    case PartCall:
      out += part.name;
      at(part);
      out += L"(";
      list(part);
      out += L")";
      break;
    case PartFlag:
      out += part.name;
      at(part);
      break;
    case PartQuoted:
      out += part.name;
      at(part);
      out += L"=\"" + part.value + L"\"";
      break;
    case PartQualifier:
      out += part.name;
      at(part);
      out += L"=" + part.value;
      break;
    case PartContent:
      out += part.name;
      at(part);
      out += L":[";
      list(part);
      out += L"]";
      break;
    // An unexpected part type leaves a mark in the dump, so the comparison fails instead of the
    // part going unnoticed.
    default: out += L"?"; break;
  }
}

std::wstring DumpOf(const CParser& parser, bool positions = false) {
  std::wstring out;
  Dump(*parser.GetRoot().Get(), positions, out);
  return out;
}

// Some rows rest on doubling. A doubled <# is text and both openers are kept, so in x<#<#<#f#> the
// first two are literal and the third opens the script. Inside a quoted value a doubled quote
// stands for one quote. Inside a comment single braces nest but a doubled brace neither opens nor
// closes: in {{{a}} b}} } the first brace opens, the three pairs are passed over and the last
// brace closes.
TEST(ParserTree, Shapes) {
  struct Case {
    const wchar_t* text;
    const wchar_t* tree;
  } cases[] = {
      {L"", L""},
      {L"plain text\r\n", L"'plain text\r\n'"},
      {L"a<#<#b", L"'a<#<#b'"},
      {L"a #> b #>#> c", L"'a #> b #>#> c'"},
      {L"a {b} c; ) (", L"'a {b} c; ) ('"},
      {L"x<#<#<#f#>", L"'x<#<#' f()"},
      {L"a<#f#>b", L"'a' f() 'b'"},
      {L"a<##>b", L"'a' 'b'"},
      {L"<#;;#>", L""},
      {L"<#f;#>", L"f()"},
      {L"<#f#>#>#>", L"f() '#>#>'"},
      {L"<#f#> )", L"f() ' )'"},
      {L"<#f a b;g c:d#>", L"f(a b) g(c=d)"},
      {L"<# \t\r\n f \r\n x \t : \n y \r\n#>", L"f(x=y)"},
      {L"<#f x:\"a\"\"b\" y:\"\"#>", L"f(x=\"a\"b\" y=\"\")"},
      {L"<#f x:\"\"\"\"\"\"#>", L"f(x=\"\"\"\")"},
      {L"<#f x:\"a\"y:b#>", L"f(x=\"a\" y=b)"},
      {L"<#f x:\"a\"\"b\"c#>", L"f(x=\"a\"b\" c)"},
      {L"<#f x:\"1\r\n2 #> <# {c} ; )\"#>", L"f(x=\"1\r\n2 #> <# {c} ; )\")"},
      {L"<#f { a {b} c } x:y#>", L"f(x=y)"},
      {L"<#f {a}}b} x#>", L"f(x)"},
      {L"<#f {{{a}} b}} } x#>", L"f(x)"},
      {L"<#{c}f{c}x{c}:{c}y{c}{d}#>", L"f(x=y)"},
      {L"<#f x:list.#-1.name#>", L"f(x=list.#-1.name)"},
      {L"<#f x:(#>text<#)#>", L"f(x:['text'])"},
      {L"<#f x:()#>", L"f(x:[])"},
      {L"<#f x:(set a:b)#>", L"f(x:[set(a=b)])"},
      {L"<#f x:(g;h y)#>", L"f(x:[g() h(y)])"},
      {L"<#f x:(#>a)b<#<#c#>#><#) z#>", L"f(x:['a)b<#<#c#>#>'] z)"},
      {L"<#f x:(g y:(h z:(#>deep<#)))#>tail", L"f(x:[g(y:[h(z:['deep'])])]) 'tail'"},
      {L"\u00e4<#F-1_x Arg_2:V.#3#>", L"'\u00e4' F-1_x(Arg_2=V.#3)"},
  };
  for (const Case& c : cases) {
    CParser parser;
    CErrorText error = parser.Parse(c.text, L"ctx");
    EXPECT_FALSE(error.IsNotEmpty()) << c.text << L"\n" << error.GetErrorText();
    EXPECT_EQ(DumpOf(parser), c.tree) << c.text;
  }
}

TEST(ParserTree, PositionsAndRoot) {
  CParser parser;
  // Before the first Parse there is no tree, so the root handle is empty and must not be
  // dereferenced.
  EXPECT_FALSE(parser.GetRoot().HasValue());
  const wchar_t* text = L"ab\r\n<#  f x:\"v\"\n y\r z:(#>in<#) #>\ncd";
  ASSERT_FALSE(parser.Parse(text, L"file \"t.txt\"").IsNotEmpty());
  EXPECT_EQ(DumpOf(parser, true),
            L"'ab\r\n'@1:1 f@2:5(x@2:7=\"v\" y@3:2 z@4:2:['in'@4:7]) '\ncd'@4:15");
  const CParsePart& root = *parser.GetRoot().Get();
  EXPECT_EQ(root.type, PartRoot);
  EXPECT_EQ(root.position.offset, 0u);
  // Real lines and columns count from 1, so the zeros cannot be mistaken for a place in the text.
  EXPECT_EQ(root.position.line, 0);
  EXPECT_EQ(root.position.column, 0);
  EXPECT_EQ(root.position.context, L"");
  EXPECT_TRUE(root.name.empty() && root.value.empty());
  const CParsePart& call = *root.children[1].Get();
  EXPECT_EQ(call.position.offset, 8u);
  EXPECT_EQ(call.position.context, L"file \"t.txt\"");
  EXPECT_EQ(call.children[2]->position.offset, 20u);
}

TEST(ParserTree, LineCounting) {
  CParser parser;
  // Lines: "a\r\n", "b\r", "c\n", "\n", "\r", "" (LF CR ends two lines).
  ASSERT_FALSE(parser.Parse(L"a\r\nb\rc\n\n\r", L"").IsNotEmpty());
  struct Probe {
    size_t offset;
    int line;
    int column;
  } probes[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 3}, {3, 2, 1}, {4, 2, 2}, {5, 3, 1},
                {6, 3, 2}, {7, 4, 1}, {8, 5, 1}, {9, 6, 1}, {10, 0, 0}};
  const size_t count = sizeof(probes) / sizeof(probes[0]);
  // Going both ways shows that an answer does not depend on which offset was asked for before.
  for (size_t i = 0; i < 2 * count; ++i) {  // in text order, then backwards
    const Probe& p = probes[i < count ? i : 2 * count - 1 - i];
    SourcePosition position = parser.GetPosition(p.offset);
    EXPECT_EQ(position.line, p.line) << p.offset;
    EXPECT_EQ(position.column, p.column) << p.offset;
    EXPECT_EQ(position.offset, p.offset);
  }
  ASSERT_FALSE(parser.Parse(L"", L"").IsNotEmpty());
  EXPECT_EQ(parser.GetPosition(0).line, 1);
  EXPECT_EQ(parser.GetPosition(0).column, 1);
  // Many lines: the balanced index finds each one.
  std::wstring many;
  for (int i = 0; i < 1000; ++i)
    many += (i % 3 == 0) ? L"xy\r\n" : (i % 3 == 1) ? L"xy\n" : L"xy\r";
  ASSERT_FALSE(parser.Parse(many, L"").IsNotEmpty());
  // Tracks the start of each line: two letters plus a break of two units for CR LF or one
  // otherwise. Adding 1 probes the y, hence column 2.
  size_t offset = 0;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(parser.GetPosition(offset + 1).line, i + 1);
    EXPECT_EQ(parser.GetPosition(offset + 1).column, 2);
    offset += (i % 3 == 0) ? 4 : 3;
  }
  EXPECT_EQ(parser.GetPosition(offset).line, 1001);
}

// The texts are compared verbatim, and ExactLines spells them out again, so a changed wording has
// to be updated in both tables.
TEST(ParserErrors, MessageTextsLoad) {
  struct Message {
    unsigned id;
    const wchar_t* text;
  } messages[] = {
      {40097, L"Argument content not closed before end of template"},
      {40107, L"Illegal content found in stead of argument name"},
      {40108, L"Illegal content found in stead of argument value"},
      {40109, L"Illegal content found in stead of function name"},
      {40110, L"Script continuation without open script"},
      {40115, L"Argument value not found before end of template"},
      {40119, L"Script not closed before end of template"},
      {40122, L"Text value not closed properly"},
  };
  for (const Message& m : messages) EXPECT_EQ(CText(m.id, L"").GetString(), m.text) << m.id;
}

// The reported place depends on the failure. Unclosed content points at its opening parenthesis,
// an unclosed top-level script at its <#, and an unclosed quoted value at the character after the
// opening quote. A missing value points at the end of the text, and illegal content at the
// offending character.
TEST(ParserErrors, ExactLines) {
  struct Case {
    const wchar_t* text;
    const wchar_t* message;
    int line;
    int column;
  } cases[] = {
      {L"<#f x:(#>text", L"Argument content not closed before end of template", 1, 7},
      {L"<#f x:(", L"Argument content not closed before end of template", 1, 7},
      {L"<#f x:(\r\n#>ab)", L"Argument content not closed before end of template", 1, 7},
      {L"<#f x:(g", L"Script not closed before end of template", 1, 7},
      {L"<#f x:(g;", L"Script not closed before end of template", 1, 7},
      {L"<#f", L"Script not closed before end of template", 1, 1},
      {L"<#f;", L"Script not closed before end of template", 1, 1},
      {L"ab\n<#f x:y {unclosed #>", L"Script not closed before end of template", 2, 1},
      {L"text<#", L"Script not closed before end of template", 1, 5},
      {L"<#f x:(#>a<#", L"Script not closed before end of template", 1, 11},
      {L"<#f)#>", L"Script continuation without open script", 1, 4},
      {L"<#)#>", L"Script continuation without open script", 1, 3},
      {L"<#f x:(g))#>", L"Script continuation without open script", 1, 10},
      {L"<#f x:", L"Argument value not found before end of template", 1, 7},
      {L"<#f x: {c}\r\n", L"Argument value not found before end of template", 2, 1},
      {L"<#f x:{unclosed #>", L"Argument value not found before end of template", 1, 19},
      {L"<#f x:;", L"Illegal content found in stead of argument value", 1, 7},
      {L"<#f x:#>", L"Illegal content found in stead of argument value", 1, 7},
      {L"<#f x:.y#>", L"Illegal content found in stead of argument value", 1, 7},
      {L"<#f x:#1#>", L"Illegal content found in stead of argument value", 1, 7},
      {L"<#f x:<#g#>", L"Illegal content found in stead of argument value", 1, 7},
      {L"<#f .x#>", L"Illegal content found in stead of argument name", 1, 5},
      {L"<#f\fx#>", L"Illegal content found in stead of argument name", 1, 4},
      {L"<#f x:\u00a0y#>", L"Illegal content found in stead of argument value", 1, 7},
      {L"<#f x:a..b#>", L"Illegal content found in stead of argument name", 1, 9},
      {L"<#f x:a.#.b#>", L"Illegal content found in stead of argument name", 1, 10},
      {L"<#f x y:\"v\"(#>", L"Illegal content found in stead of argument name", 1, 12},
      {L"<#.#>", L"Illegal content found in stead of function name", 1, 3},
      {L"<#f x:(<#g#>)#>", L"Illegal content found in stead of function name", 1, 8},
      {L"<#f; \"g\"#>", L"Illegal content found in stead of function name", 1, 6},
      {L"<#f x:\"abc", L"Text value not closed properly", 1, 8},
      {L"<#f x:\"", L"Text value not closed properly", 1, 8},
      {L"<#f x:\"a\"\"#>", L"Text value not closed properly", 1, 8},
      {L"a\r\nb\rc\nd\n\r<#f .x#>", L"Illegal content found in stead of argument name", 6, 5},
      {L"<#f x:\"a\r\nb\" .#>", L"Illegal content found in stead of argument name", 2, 4},
      {L"x\n\r<#;", L"Script not closed before end of template", 3, 1},
      {L"\r\n <#f\r\n x:y\r\n {c", L"Script not closed before end of template", 2, 2},
      {L"<#f x:(g\r\n\r\n#>\r\n", L"Argument content not closed before end of template", 1, 7},
  };
  for (const Case& c : cases) {
    CParser parser;
    CErrorText error = parser.Parse(c.text, L"file \"C:\\t.txt\"");
    // The context passed to Parse ends the line after a comma and a blank; with an empty context
    // the line still ends in that comma and blank, as the deep tests expect.
    std::wstring expected = std::wstring(L"- ") + c.message + L" at line " +
                            std::to_wstring(c.line) + L", column " + std::to_wstring(c.column) +
                            L", file \"C:\\t.txt\"";
    EXPECT_EQ(error.GetErrorText(), expected) << c.text;
  }
}

TEST(ParserErrors, TreeHoldsThePartsMadeSoFar) {
  CParser parser;
  EXPECT_TRUE(parser.Parse(L"a<#f x:y;g .z#>", L"").IsNotEmpty());
  // The call g is present although its argument failed, so a call joins the tree before its
  // arguments are complete.
  EXPECT_EQ(DumpOf(parser), L"'a' f(x=y) g()");
}

// Depth of the first-child chain, walked without recursion.
size_t ChainDepth(const CParsePart* part) {
  size_t depth = 0;
  while (!part->children.empty()) {
    // Steps to the last child, which covers the full depth when each part has one child, as in the
    // chains measured here. The starting part itself is not counted.
    part = part->children.back().Get();
    ++depth;
  }
  return depth;
}

TEST(ParserDeep, HundredThousandNestedContentValues) {
  const int levels = 100000;
  std::wstring text = L"<#";
  for (int i = 0; i < levels; ++i) text += L"f a:(";
  text += std::wstring(levels, L')') + L"#>";
  CParsePartHandle inner;
  {
    CParser parser;
    CErrorText error = parser.Parse(text, L"");
    ASSERT_FALSE(error.IsNotEmpty()) << error.GetErrorText().substr(0, 200);
    // root > call > content > call > ... : two parts per level, the last content empty
    EXPECT_EQ(ChainDepth(parser.GetRoot().Get()), size_t(2 * levels));
    // Takes a handle to the outermost content value, two steps below the root. It must keep that
    // subtree alive through the second Parse and the end of the parser, and its depth is therefore
    // 2 * levels - 2.
    inner = parser.GetRoot()->children[0]->children[0];
    EXPECT_FALSE(parser.Parse(text, L"").IsNotEmpty());  // the first tree is released
  }
  ASSERT_TRUE(inner.HasValue());
  EXPECT_EQ(inner->type, PartContent);
  EXPECT_EQ(ChainDepth(inner.Get()), size_t(2 * levels - 2));
  // Lets go of a chain of nearly 200,000 nested parts, so releasing has to cope with the depth
  // just as parsing does.
  inner.Release();

  CParser unclosed;
  std::wstring open = L"<#";
  for (int i = 0; i < levels; ++i) open += L"f a:(";
  CErrorText error = unclosed.Parse(open, L"");
  // The innermost parenthesis is the one reported: 2 characters for <#, 5 for each earlier level,
  // 4 for "f a:" and 1 because columns start at 1, which makes column 500002.
  EXPECT_EQ(error.GetErrorText(),
            L"- Argument content not closed before end of template at line 1, column " +
                std::to_wstring(2 + 5 * (levels - 1) + 4 + 1) + L", ");

  std::wstring scripts;
  for (int i = 0; i < levels; ++i) scripts += L"<#f a:(";
  // Directly after the parenthesis a function name is due, so the second <# at offset 7 already
  // ends the parse. The same parser is used again after a failed run.
  EXPECT_EQ(unclosed.Parse(scripts, L"").GetErrorText(),
            L"- Illegal content found in stead of function name at line 1, column 8, ");
}

// A large template of many calls, literals, quoted values and comments parses whole.
TEST(ParserLarge, TenMegabytes) {
  const std::wstring unit =
      L"Dear <#use param:name {the name} #>, item <#f x:\"q\"\"v\" y:a.#2.b z:(g w)#>\r\n";
  std::wstring text;
  text.reserve(10 * 1024 * 1024 + unit.size());
  size_t units = 0;
  while (text.size() < 10 * 1024 * 1024) {
    text += unit;
    ++units;
  }
  CParser parser;
  ASSERT_FALSE(parser.Parse(std::move(text), L"big").IsNotEmpty());
  const CParsePart& root = *parser.GetRoot().Get();
  // A unit adds four parts: text, use, text, f. Its line break merges with the "Dear " of the next
  // unit into one literal, and the break of the last unit remains as the extra part. ASSERT stops
  // the test here because the lines below index into these children.
  ASSERT_EQ(root.children.size(), 4 * units + 1);
  const CParsePart& last = *root.children.back().Get();
  EXPECT_EQ(last.value, L"\r\n");
  EXPECT_EQ(last.position.line, int(units));
  EXPECT_EQ(root.children[3]->children[2]->children[0]->children[0]->name, L"w");
}

}  // namespace
