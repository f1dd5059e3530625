// Hostile inputs: whatever a template, a file or a qualifier holds, the engine ends with a
// result or a clear error, crashes nothing and loses nothing. Faults the fuzz program found
// are kept here as regression cases.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Function.h"
#include "engine/FunctionFactory.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/Parser.h"
#include "engine/ProcessingContext.h"
#include "engine/TextFile.h"
#include "engine/TextUtils.h"
#include "engine/UserFunctions.h"
#include "engine/codecs/Formats.h"
#include "foundation/CurDirChanger.h"
#include "tests/common/AnsiCodePage.h"
#include "tests/common/ProgramTables.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestText.h"

using namespace NQuorvel;

namespace {

std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring text;
  for (unsigned u : units) text += wchar_t(u);
  return text;
}

size_t LineCount(const std::wstring& error) {
  if (error.empty()) return 0;
  size_t lines = 1;
  for (size_t at = error.find(L"\r\n"); at != std::wstring::npos; at = error.find(L"\r\n", at + 2))
    ++lines;
  return lines;
}

std::wstring FirstLine(const std::wstring& error) { return error.substr(0, error.find(L"\r\n")); }

// An error text is error lines: "- " and a message each, the first perhaps after a CR LF.
bool IsErrorLines(const std::wstring& error) {
  return error.compare(0, 2, L"- ") == 0 || error.compare(0, 4, L"\r\n- ") == 0;
}

// Each case runs in a fresh context, from a string to a string, in a fresh folder.
class HostileInput : public ::testing::Test {
protected:
  HostileInput() : m_Temp(L"quorvel-hostile") {}

  CErrorText Run(const std::wstring& text, std::wstring& output, const std::wstring& input = L"") {
    CCurDirChanger changer(m_Temp.Path());
    CProcessingContext context;
    context.GetParams().GetRoot().FindChildByName(L"input", true)->SetValue(input);
    CStringContentSource source(text);
    CStringContentDest dest(&output);
    return context.ProcessTemplate(source, dest, false);
  }

  std::wstring Path(const wchar_t* name) const { return m_Temp.Path(name); }
  void Put(const wchar_t* name, const std::string& bytes) { m_Temp.Write(name, bytes); }
  std::string Bytes(const wchar_t* name) const { return m_Temp.Read(name); }
  // A whole run from file to file, as the command line's processing step does it.
  CErrorText RunFiles(const wchar_t* in, const wchar_t* out) {
    CCurDirChanger changer(m_Temp.Path());
    CProcessingContext context;
    CFileContentSource source(Path(in), 0, false, false, true);
    CFileContentDest dest(Path(out), 0, false, true);
    return context.ProcessTemplate(source, dest, true);
  }

  TempFolder m_Temp;
};

// The program's own tables are what the cases below walk: every format is found by its
// keyword in both directions, whatever its case, and a tree row has both tree codecs, a text
// row its encoder; every built-in of the factory's table is created by its name.
TEST(ProgramTables, EveryRowIsReachable) {
  size_t trees = 0;
  for (const CFormat& row : AllFormats()) {
    const std::wstring keyword = row.keyword;
    SCOPED_TRACE(std::string(keyword.begin(), keyword.end()));
    EXPECT_EQ(FindEncodeFormat(keyword), &row);
    EXPECT_EQ(FindDecodeFormat(ToUpperCopy(keyword)), &row);
    if (row.isTree) {
      ++trees;
      EXPECT_TRUE(row.encodeTree && row.decodeTree);
    } else {
      EXPECT_TRUE(row.encodeText != nullptr);
    }
  }
  EXPECT_GT(trees, 0u);
  EXPECT_GT(AllFormats().size(), trees);
  CUserFunctions functions;
  const std::vector<const wchar_t*> names = BuiltInFunctionNames();
  EXPECT_FALSE(names.empty());
  for (const wchar_t* name : names) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    CFunction* created = nullptr;
    EXPECT_FALSE(
        CreateFunction(ToUpperCopy(name), SourcePosition(), functions, created).IsNotEmpty());
    EXPECT_TRUE(created != nullptr);
    delete created;
  }
}

// Templates whose result or first error line is known exactly.
TEST_F(HostileInput, TemplatesEndWithAResultOrOneClearError) {
  const std::wstring big(10 * 1024 * 1024, L'x');
  const std::wstring nul(1, L'\0');
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring output;  // when error is empty
    std::wstring error;   // the first error line
  } cases[] = {
      {"10 MB literal", big, big, L""},
      {"10 MB quoted value", L"<#set param:\"big\" to:\"" + big + L"\"#><#use param:\"big\"#>", big,
       L""},
      {"5 MB of doubled quotes",
       L"<#set param:\"q\" to:\"" + Repeat(L"\"\"", 5 * 1024 * 1024) + L"\"#><#use param:\"q\"#>",
       std::wstring(5 * 1024 * 1024, L'"'), L""},
      {"unclosed quote at the end", L"<#set param:\"abc", L"",
       L"- Text value not closed properly at line 1, column 14, re-processed content"},
      {"unclosed quote after doubled quotes", L"<#set param:\"a\"\"", L"",
       L"- Text value not closed properly at line 1, column 14, re-processed content"},
      {"unclosed comment at the end", L"<#set {a comment {{ }} {", L"",
       L"- Script not closed before end of template at line 1, column 1, re-processed content"},
      {"unclosed script at the end", L"text<#set param:\"a\" to:b", L"",
       L"- Script not closed before end of template at line 1, column 5, re-processed content"},
      {"script opener as the last two characters", L"text<#", L"",
       L"- Script not closed before end of template at line 1, column 5, re-processed content"},
      {"unclosed content value at the end", L"<#set param:\"a\" to:(#>text", L"",
       L"- Argument content not closed before end of template at line 1, column 20, re-processed "
       L"content"},
      {"unclosed script in a content value", L"<#set param:\"a\" to:(use param:a", L"",
       L"- Script not closed before end of template at line 1, column 20, re-processed content"},
      {"argument value missing at the end", L"<#set param:", L"",
       L"- Argument value not found before end of template at line 1, column 13, re-processed "
       L"content"},
      {"separator at the very end", L"<#set param:\"a\" to:b;", L"",
       L"- Script not closed before end of template at line 1, column 1, re-processed content"},
      {"stray closing parenthesis", L"<#set param:\"a\" to:b)#>", L"",
       L"- Script continuation without open script at line 1, column 21, re-processed content"},
      {"NUL units in literals and values",
       L"a" + nul + L"b<#set param:\"x\" to:\"c" + nul + L"d\"#><#use param:\"x\"#>",
       L"a" + nul + L"bc" + nul + L"d", L""},
      {"NUL unit where a name starts", L"<#" + nul + L"set#>", L"",
       L"- Illegal content found in stead of function name at line 1, column 3, re-processed "
       L"content"},
      {"lone surrogates pass through",
       Units({0xDC00, 'a', 0xD800}) + L"<#set param:\"s\" to:\"" + Units({0xDBFF, 0xDFFF, 0xDFFF}) +
           L"\"#><#use param:\"s\"#>",
       Units({0xDC00, 'a', 0xD800, 0xDBFF, 0xDFFF, 0xDFFF}), L""},
      {"byte-order mark character in the text",
       Units({0xFEFF}) + L"<#set param:\"a\" to:\"1\"#>" + Units({0xFEFF}), Units({0xFEFF, 0xFEFF}),
       L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring output;
    CErrorText error = Run(c.text, output);
    if (c.error.empty()) {
      EXPECT_FALSE(error.IsNotEmpty()) << FirstLine(error.GetErrorText()).substr(0, 300).c_str();
      EXPECT_TRUE(output == c.output) << "output of " << output.size() << " units";
    } else {
      EXPECT_EQ(FirstLine(error.GetErrorText()), c.error);
      EXPECT_EQ(LineCount(error.GetErrorText()), 1u);
    }
  }
}

// 100,000 nested content values parse without a machine stack that deep; evaluating them
// stops at the nesting limit with one line for the limit and one for each call around it.
TEST_F(HostileInput, HundredThousandNestedContentValues) {
  const size_t depth = 100000;
  const std::wstring open = L"nooutput content:(";
  const std::wstring text = L"<#" + Repeat(open, depth) + std::wstring(depth, L')') + L"#>";
  {
    CParser parser;
    ASSERT_FALSE(parser.Parse(text, L"ctx").IsNotEmpty());
    const CParsePart* part = parser.GetRoot().Get();
    size_t levels = 0;
    while (part && !part->children.empty()) {
      part = part->children[0].Get();  // the call, then its content argument
      if (part->type == PartContent) ++levels;
    }
    EXPECT_EQ(levels, depth);
  }
  std::wstring output;
  CErrorText error = Run(text, output);
  // The root is the first evaluation; the content of call k is evaluation k + 1, so call
  // 1001's content is the 1002nd, which fails at its argument's name.
  const size_t column = 2 + 1000 * open.size() + 9 + 1;
  EXPECT_EQ(FirstLine(error.GetErrorText()),
            L"- Too many nested function calls (1000) at line 1, column " +
                std::to_wstring(column) + L", re-processed content");
  EXPECT_EQ(LineCount(error.GetErrorText()), 1002u);

  // Never closed: the innermost content value reports it.
  std::wstring unclosed = L"<#" + Repeat(open, depth);
  CParser parser;
  EXPECT_EQ(parser.Parse(unclosed, L"ctx").GetErrorText(),
            L"- Argument content not closed before end of template at line 1, column " +
                std::to_wstring(2 + (depth - 1) * open.size() + open.size()) + L", ctx");
}

// Every decoder takes every text: huge ones, ones cut off inside an escape or a quote, and
// ones with NUL units and lone surrogates; each ends with a result (or, for the XML tree, a
// clear error), and encoding the result back ends too.
TEST_F(HostileInput, DecodersEndOnHostileTexts) {
  const std::wstring texts[] = {
      std::wstring(512 * 1024, L'a'),
      L"\"" + std::wstring(512 * 1024, L'x'),      // a quoted field that never closes
      Repeat(L"\"\",", 5000),                      // empty quoted fields
      Repeat(L"&", 5000) + L"&#",                  // separators, then half an entity
      Repeat(L"a\tb\r\n", 5000) + L"\"",           // lines
      L"a%" + Repeat(L"%4", 50000) + L"%",         // escapes cut short
      L"{\\uc1\\u" + Repeat(L"\\", 50001),         // RTF escapes, a lone backslash last
      L"<#<#" + Repeat(L"\"\"\"", 50000) + L"<#",  // script and literal escapes, odd
      L"<a>" + Repeat(L"<b>", 100000),             // elements never closed
      Units({0, 'a', 0xD800, '%', 0xDC00, '&', '#', '"', 0xDBFF, ',', '\t', 0xFFFF, 0xFEFF}),
  };
  for (const CFormat& row : AllFormats()) {
    const wchar_t* format = row.keyword;
    for (const std::wstring& text : texts) {
      SCOPED_TRACE(testing::Message() << std::string(format, format + wcslen(format)) << ", "
                                      << text.size() << " units");
      std::wstring output;
      CErrorText error =
          Run(std::wstring(L"<#decode what:input from:\"") + format +
                  L"\" to:\"out\"#><#nooutput content:(encode what:out for:\"" + format + L"\")#>",
              output, text);
      EXPECT_TRUE(!error.IsNotEmpty() || IsErrorLines(error.GetErrorText()));
      EXPECT_EQ(output, L"");
    }
  }
}

// The tree encoders take a parameter 100,000 levels deep and one with 10,000 sub-parameters
// and end, with a text or a clear error (the XML tree format's indented text of the deep
// one would need 10^10 tabs).
TEST_F(HostileInput, EncodersEndOnDeepAndWideTrees) {
  struct Case {
    const wchar_t* format;
    bool deep;
  };
  std::vector<Case> cases;
  for (const CFormat& row : AllFormats())
    if (row.isTree)
      for (bool deep : {true, false}) cases.push_back(Case{row.keyword, deep});
  const std::wstring deep = L"<#set param:\"t" + Repeat(L".subtags.#1", 50000) + L"\" to:\"x\"#>";
  const std::wstring wide = L"<#addsubparams param:\"t\"" + Repeat(L" value:\"v\"", 10000) + L"#>";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.format, c.format + wcslen(c.format))
                                    << (c.deep ? ", deep" : ", wide"));
    std::wstring output;
    CErrorText error = Run(
        (c.deep ? deep : wide) + L"<#nooutput content:(encode what:t for:\"" + c.format + L"\")#>",
        output);
    EXPECT_TRUE(!error.IsNotEmpty() || IsErrorLines(error.GetErrorText()))
        << FirstLine(error.GetErrorText()).c_str();
  }
}

// A qualifier of 10,000 components makes, finds and removes a chain that deep; the tree is
// copied and deleted without recursion.
TEST_F(HostileInput, QualifierWithTenThousandComponents) {
  const size_t components = 10000;
  std::wstring names = L"a" + Repeat(L".a", components - 1);
  std::wstring positions = L"#1" + Repeat(L".#1", components - 1);
  for (const std::wstring& qualifier : {names, positions}) {
    CParamPath path;
    ASSERT_FALSE(ParseQualifier(qualifier, SourcePosition(), L"test", path).IsNotEmpty());
    ASSERT_EQ(path.size(), components);
    CParams params;
    CParam* deepest = nullptr;
    ASSERT_TRUE(params.Find(path, deepest, true));
    deepest->SetValue(L"bottom");
    CParam copy(params.GetRoot());
    const CParam* walk = &copy;
    size_t depth = 0;
    while (walk->GetChildCount() > 0) {
      walk = walk->GetChildAt(0);
      ++depth;
    }
    EXPECT_EQ(depth, components);
    EXPECT_EQ(walk->GetValue(), L"bottom");
    params.Unset(path);
    EXPECT_FALSE(params.Exists(path));
  }
  // The same through templates: set creates the chain, use reads it, unset removes it.
  std::wstring output;
  CErrorText error = Run(L"<#set param:\"" + names + L"\" to:\"deep\"#><#use param:\"" + names +
                             L"\"#><#unset param:\"" + names + L"\"#><#use param:\"" + names +
                             L"\" skipifmissing#>",
                         output);
  EXPECT_FALSE(error.IsNotEmpty()) << FirstLine(error.GetErrorText()).substr(0, 200).c_str();
  EXPECT_EQ(output, L"deep");
  // A bad component far down is reported, whatever the length before it.
  CParamPath path;
  CErrorText bad = ParseQualifier(names + L"..b", SourcePosition(7, 1, 8, L"ctx"), L"param", path);
  EXPECT_EQ(bad.GetErrorText().compare(0, 31, L"- Invalid parameter name \"\" fou"), 0);
}

// Files with nothing but a byte-order mark, odd-length UTF-16, invalid UTF-8: each is read
// as a text and written back in its own encoding.
TEST_F(HostileInput, BrokenTemplateFiles) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"only a UTF-8 mark", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"only a UTF-16 mark", "\xFF\xFE", "\xFF\xFE"},
      {"only a UTF-16 BE mark", "\xFE\xFF", "\xFE\xFF"},
      // Two ANSI characters, written back as such (where the ANSI code page holds them).
      {"half a UTF-8 mark", "\xEF\xBB", "\xEF\xBB"},
      {"empty", "", ""},
      // A last odd byte of UTF-16 is no unit and is ignored.
      {"odd-length UTF-16",
       std::string("\xFF\xFE"
                   "A\0B",
                   5),
       std::string("\xFF\xFE"
                   "A\0",
                   4)},
      {"odd-length UTF-16 BE", std::string("\xFE\xFF\0AB", 5), std::string("\xFE\xFF\0A", 4)},
      // Invalid UTF-8 reads as replacement characters, which are written as UTF-8.
      {"invalid UTF-8",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b",
       "\xEF\xBB\xBF"
       "a\xEF\xBF\xBD"
       "b"},
      {"truncated UTF-8 sequence at the end",
       "\xEF\xBB\xBF"
       "a\xE2\x82",
       "\xEF\xBB\xBF"
       "a\xEF\xBF\xBD"},
      {"UTF-16 lone surrogates",
       std::string("\xFF\xFE\x00\xD8"
                   "a\0\x00\xDC",
                   8),
       std::string("\xFF\xFE\x00\xD8"
                   "a\0\x00\xDC",
                   8)},
      {"NUL bytes in UTF-8",
       std::string("\xEF\xBB\xBF"
                   "a\0b",
                   6),
       std::string("\xEF\xBB\xBF"
                   "a\0b",
                   6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(L"in.txt", c.in);
    DeleteFileW(Path(L"out.txt").c_str());
    CErrorText error = RunFiles(L"in.txt", L"out.txt");
    // Without a mark the bytes are ANSI; where the code page finds them invalid (932 does EF
    // BB), reading fails and nothing is written.
    std::wstring text;
    if (CTextEncoding::DetectBom(c.in, kEncodingAscii).type == kEncodingAscii &&
        !SystemAnsiText(c.in, text)) {
      EXPECT_NE(error.GetErrorText().find(L"- Cannot read from file \""), std::wstring::npos);
      EXPECT_EQ(Bytes(L"out.txt"), "(missing)");
      continue;
    }
    EXPECT_FALSE(error.IsNotEmpty()) << FirstLine(error.GetErrorText()).c_str();
    EXPECT_EQ(Bytes(L"out.txt"), c.out);
  }
}

// A file name with U+0000 in it names no file: reading and writing it fail, and nothing is
// written to the file named by the part before the U+0000 (which every system call would see).
TEST_F(HostileInput, FileNamesWithNulUnits) {
  const std::wstring name = Path(L"a") + std::wstring(1, L'\0') + L"b.txt";
  EXPECT_EQ(ResolvePath(name, L""), name);
  CTextEncoding encoding(kEncodingUtf8, false);
  EXPECT_EQ(WriteTextFile(name, L"x", encoding, false).GetErrorText(),
            L"\r\n- Cannot write to file \"" + name + L"\"");
  EXPECT_EQ(Bytes(L"a"), "(missing)");
  Put(L"a", "old");
  std::wstring text = L"?";
  EXPECT_EQ(ReadTextFile(name, text, true, encoding, false).GetErrorText(),
            L"\r\n- Cannot read from file \"" + name + L"\"");
  EXPECT_EQ(text, L"");
  // Through the file functions of a template, which name the file as written.
  std::wstring output;
  CErrorText error =
      Run(L"<#output file:\"a" + std::wstring(1, L'\0') + L"b.txt\" content:\"new\"#>", output);
  EXPECT_TRUE(error.IsNotEmpty());
  EXPECT_EQ(Bytes(L"a"), "old");
  error = Run(L"<#input file:\"a" + std::wstring(1, L'\0') + L"\"#>", output);
  EXPECT_TRUE(error.IsNotEmpty());
  DeleteFileW(Path(L"a").c_str());
}

// Lone surrogates cannot be written as UTF-8: they become replacement characters, in UTF-8
// with a mark when the ANSI code page cannot hold them either; UTF-16 keeps them.
TEST_F(HostileInput, LoneSurrogatesWrittenToFiles) {
  const std::wstring text = Units({'a', 0xD800, 'b', 0xDC00});
  CTextEncoding utf16(kEncodingUtf16, true);
  ASSERT_FALSE(WriteTextFile(Path(L"u16.txt"), text, utf16, true).IsNotEmpty());
  EXPECT_EQ(Bytes(L"u16.txt"), std::string("\xFF\xFE"
                                           "a\0\x00\xD8"
                                           "b\0\x00\xDC",
                                           10));
  CTextEncoding ansi(kEncodingAscii, false);
  ASSERT_FALSE(WriteTextFile(Path(L"auto.txt"), text, ansi, false).IsNotEmpty());
  EXPECT_EQ(Bytes(L"auto.txt"),
            "\xEF\xBB\xBF"
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  DeleteFileW(Path(L"u16.txt").c_str());
  DeleteFileW(Path(L"auto.txt").c_str());
}

}  // namespace
