#include "tests/fuzz/FuzzTargets.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/CmdLine.h"
#include "app/CmdLineProcessor.h"
#include "app/ShellCalls.h"
#include "engine/Content.h"
#include "engine/FunctionFactory.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/Parser.h"
#include "engine/ProcessingContext.h"
#include "engine/TextFile.h"
#include "engine/TextUtils.h"
#include "engine/functions/FunctionOutput.h"
#include "foundation/CurDirChanger.h"
#include "foundation/Text.h"
#include "foundation/TextEncoding.h"
#include "tests/common/ProgramTables.h"
#include "xml/XmlDocument.h"

using namespace NQuorvel;

namespace {

// ---- Syntax the mutator inserts, by dialect.

const std::vector<std::wstring> kTemplateSyntax = {
    L"<#",
    L"#>",
    L"(",
    L")",
    L"{",
    L"}",
    L"\"",
    L"\"\"",
    L".",
    L"#",
    L";",
    L":",
    L" ",
    L"\r\n",
    L"\r",
    L"\n",
    L"\t",
    L"<#<#",
    L"#>#>",
    L"{{",
    L"}}",
    L"(#>",
    L"<#)",
    L"#1",
    L"#-1",
    L"#0",
    L".#2.",
    L"a.b",
    L"x:",
    L"x:\"\"",
    L"x:()",
    L"x:y",
    L"<#;#>",
    L"<##>",
    std::wstring(1, L'\0'),
    std::wstring(1, wchar_t(0xD800)),
    // argument names (the function names are the factory's, added below)
    L"param",
    L"to",
    L"what",
    L"value",
    L"in",
    L"content",
    L"file",
    L"name",
    L"from",
    L"with",
    L"on",
    L"by",
    L"start",
    L"end",
    L"text",
    L"then",
    L"else",
    L"do",
    L"is",
    L"isnot",
    L"paramset",
    L"paramnotset",
    L"islowerthan",
    L"not",
    L"casesensitive",
    L"arg",
    L"optarg",
    L"optemptyarg",
    L"multiarg",
    L"optmultiarg",
    L"orderby",
    L"descending",
    L"recurse",
    L"skipifmissing",
    L"fileencoding",
    L"indexname",
    L"indexnumber",
    L"loopnumber",
    L"screen",
    L"functionresult",
    L"allparams",
    L"allfunctions",
    L"function",
    L"reverse",
    L"indextype",
    L"<#set param:\"a\" to:\"1\"#>",
    L"<#use param:\"a\"#>",
    L"<#nooutput content:(",
    L"))#>",
    L"<#makefunction name:\"f\" content:(use param:a) arg:a#>",
    L"<#f a:(f a:\"x\")#>",
    L"<#decode what:\"",
    L"\" from:\"xmltree\" to:\"t\"#>",
    L"<#encode what:t for:\"xmltree\"#>",
    L"<#split what:\"a,b,c\" on:\",\" param:\"l\"#>",
    L"<#join param:\"l\" with:\";\"#>",
    L"<#foreach in:\"l\" value:\"v\" do:(use param:v)#>",
    L"<#gate allparams content:(",
    L"<#process content:(",
    L"<#output file:\"f.txt\" content:\"x\"#>",
    L"<#input file:\"f.txt\"#>",
    L"_BasePath",
    L"_InFile",
    L"_CurrentFile",
    L"_OutFile",
    L"_CurrentInFile",
};

// The syntax above and the name of every built-in but the loops (which evaluation would
// take out again).
const std::vector<std::wstring>& TemplateTokens() {
  static const std::vector<std::wstring> tokens = [] {
    std::vector<std::wstring> all(kTemplateSyntax);
    for (const wchar_t* name : BuiltInFunctionNames()) {
      std::wstring kept(name);
      NeutraliseForEvaluation(kept);
      if (kept == name) all.push_back(name);
    }
    return all;
  }();
  return tokens;
}

const std::vector<std::wstring> kXmlTokens = {
    L"<",
    L">",
    L"</",
    L"/>",
    L"<?",
    L"?>",
    L"=",
    L"\"",
    L"'",
    L"&",
    L";",
    L"&amp;",
    L"&lt;",
    L"&#",
    L"&#x",
    L"&#65;",
    L"&#0;",
    L"&#xD800;",
    L"&#x10FFFF;",
    L"&#1114112;",
    L"&nbsp;",
    L"<![CDATA[",
    L"]]>",
    L"<!--",
    L"-->",
    L"<!DOCTYPE",
    L"[",
    L"]>",
    L"<PRE>",
    L"</PRE>",
    L"<Script>",
    L"</Script>",
    L"<a>",
    L"</a>",
    L"<a/>",
    L"<a b='c'>",
    L"<?xml version=\"1.0\"?>",
    L" ",
    L"\t",
    L"\r\n",
    L"\n",
    std::wstring(1, L'\0'),
    std::wstring(1, wchar_t(0xD800)),
    L"<b>x</b>",
    L"a",
    L"b",
};

const std::vector<std::wstring> kCmdLineTokens = {
    L"\"",
    L"\\",
    L"\\\"",
    L"\\\\\"",
    L"\"\"",
    L" ",
    L"\t",
    L"\r\n",
    L"/",
    L"/set",
    L"/in",
    L"/out",
    L"/go",
    L"/basepath",
    L"/cmdfile",
    L"/feedback",
    L"/feedbackdest",
    L"/inencoding",
    L"/outencoding",
    L"@",
    L"x.txt",
    L"\\\\server\\share",
    L"c:\\dir\\",
    std::wstring(1, L'\0'),
};

const std::vector<std::wstring> kCsvTokens = {
    L",",
    L";",
    L"\"",
    L"\"\"",
    L"\r\n",
    L"\n",
    L"\r",
    L"\t",
    L" ",
    L"a",
    L"1",
    L"\",\"",
    std::wstring(1, L'\0'),
    std::wstring(1, wchar_t(0xD800)),
    L"\"a\"\"b\"",
};

const std::vector<std::wstring> kUrlTokens = {
    L"%",
    L"%2",
    L"%20",
    L"%zz",
    L"%%",
    L"+",
    L"&",
    L"=",
    L"?",
    L"#",
    L"%D8%00",
    L"%C0%80",
    L"%E0%80%80",
    L"%F4%90%80%80",
    L"%FF",
    L"%EF%BB%BF",
    L"a=b",
    L"&&",
    L"==",
    L"a[]=1",
    std::wstring(1, L'\0'),
    std::wstring(1, wchar_t(0xD800)),
};

const std::vector<std::wstring> kRtfTokens = {
    L"{",
    L"}",
    L"\\",
    L"\\u",
    L"\\'",
    L"\\'zz",
    L"\\'e9",
    L"\\par",
    L"\\line",
    L"\\tab",
    L"\\uc1",
    L"\\uc0",
    L"\\u-3?",
    L"\\u233?",
    L"\\u-32768",
    L"\\u99999999",
    L"{\\uc1\\u8364?}",
    L"\\\\",
    L"\\{",
    L"\\}",
    L"\\rtf1",
    L"\r\n",
    std::wstring(1, L'\0'),
    std::wstring(1, wchar_t(0xD800)),
};

const std::vector<std::wstring> kHtmlTokens = {
    L"&",
    L"&amp;",
    L"&lt;",
    L"&gt;",
    L"&quot;",
    L"&#",
    L"&#x",
    L";",
    L"&#0;",
    L"&#65;",
    L"&#xD800;",
    L"&#x110000;",
    L"&#99999999999;",
    L"&nbsp;",
    L"&eacute;",
    L"<",
    L">",
    L"<br>",
    L"\"",
    L"'",
    std::wstring(1, L'\0'),
    std::wstring(1, wchar_t(0xD800)),
};

// ---- Shared checks.

std::string Narrow(const std::wstring& text, size_t max = 200) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < max; ++i) {
    wchar_t c = text[i];
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
      out += buffer;
    }
  }
  return out;
}

CFuzzOutcome Result() { return CFuzzOutcome{kOutcomeResult, std::string()}; }
CFuzzOutcome Error(const CErrorText& error = CErrorText()) {
  return CFuzzOutcome{kOutcomeError, Narrow(error.GetErrorText())};
}
CFuzzOutcome Fault(const std::string& detail) { return CFuzzOutcome{kOutcomeFault, detail}; }

// An engine error is lines, each "- " and a message (the first may come after a CR LF).
bool IsClearError(const CErrorText& error) {
  const std::wstring& text = error.GetErrorText();
  return text.compare(0, 2, L"- ") == 0 || text.compare(0, 4, L"\r\n- ") == 0;
}

uint32_t Hash(const std::wstring& text) {
  uint32_t h = 2166136261u;
  for (wchar_t c : text) h = (h ^ uint32_t(c)) * 16777619u;
  return h;
}

// Line and column of an offset counted the slow way: CR LF, CR and LF each end a line.
void SlowPosition(const std::wstring& text, size_t offset, int32_t& line, int32_t& column) {
  line = 1;
  size_t start = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
      continue;  // CR LF: the LF ends it
    if (text[i] == L'\r' || text[i] == L'\n') {
      ++line;
      start = i + 1;
    }
  }
  column = int32_t(offset - start + 1);
}

// ---- Template parser.

CFuzzOutcome RunParser(const CFuzzTarget&, const CFuzzSeed&, const std::wstring& input,
                       const std::wstring&) {
  CParser parser;
  CErrorText error = parser.Parse(input, L"fuzz");
  if (error.IsNotEmpty()) {
    if (!IsClearError(error) || error.GetErrorText().find(L"\r\n") != std::wstring::npos)
      return Fault("parse error is not one positioned line: " + Narrow(error.GetErrorText()));
    return Error(error);
  }
  if (!parser.GetRoot().HasValue()) return Fault("no root after a successful parse");
  // Every part's name or literal stands where its position says; lines and columns agree
  // with a slow count for a few of them.
  std::vector<const CParsePart*> pending(1, parser.GetRoot().Get());
  size_t checked = 0;
  while (!pending.empty()) {
    const CParsePart* part = pending.back();
    pending.pop_back();
    for (const CParsePartHandle& child : part->children) {
      if (!child.HasValue()) return Fault("a part without a value");
      pending.push_back(child.Get());
    }
    if (part->type == PartRoot) continue;
    const size_t offset = part->position.offset;
    if (offset > input.size()) return Fault("a position beyond the text");
    if (part->type == PartLiteral) {
      if (input.compare(offset, part->value.size(), part->value) != 0)
        return Fault("a literal is not where its position says");
    } else if (input.compare(offset, part->name.size(), part->name) != 0 || part->name.empty()) {
      return Fault("a name is not where its position says: " + Narrow(part->name));
    }
    if (checked < 4 && (Hash(part->name) + offset) % 3 == 0) {
      ++checked;
      int32_t line, column;
      SlowPosition(input, offset, line, column);
      if (line != part->position.line || column != part->position.column)
        return Fault("line " + std::to_string(part->position.line) + " column " +
                     std::to_string(part->position.column) + " where a count gives " +
                     std::to_string(line) + ":" + std::to_string(column));
    }
  }
  if (input.find(L"<#") == std::wstring::npos) {
    const CParsePart& root = *parser.GetRoot().Get();
    if (input.empty() ? !root.children.empty()
                      : root.children.size() != 1 || root.children[0]->value != input)
      return Fault("a text without scripts is not one literal");
  }
  return Result();
}

// ---- Template evaluation and decoders: a fresh context in the run folder.

bool g_LoopsAllowed = false;
unsigned g_RealBoxes = 16;

// Calls of loops reach an empty user function instead (a second line of defence behind
// NeutraliseForEvaluation, for loop calls a template builds at run time). A prelude that
// fails is a fault of the fuzz program itself, thrown so that the guard reports it.
void HideLoops(CProcessingContext& context) {
  if (!g_LoopsAllowed && !HideFuzzLoops(context))
    throw std::logic_error("the loops cannot be hidden");
}

// How a template is run: from a string to a string as the file functions do, or as the
// command line does it, from a file to a file in an isolated step.
enum EFuzzStep { StepString, StepStringIsolated, StepFiles };

// Runs a template in a fresh context in the (emptied) run folder, with the seed's files
// and parameters, and the extra parameters given.
CErrorText Evaluate(const std::wstring& text, const CFuzzSeed& seed, const std::wstring& folder,
                    const std::vector<std::pair<std::wstring, std::wstring>>& extra,
                    std::wstring& result, bool prelude, EFuzzStep step = StepString) {
  FuzzEmptyFolder(folder);
  for (const CFuzzSeedFile& file : seed.files)
    if (file.name.find_first_of(L"\\/:") == std::wstring::npos)
      FuzzWriteFile(folder + L"\\" + file.name, file.bytes);
  CErrorText error;
  {
    CCurDirChanger changer(folder);
    CProcessingContext context;
    SetFuzzParams(context, seed.params);
    SetFuzzParams(context, extra);
    if (prelude) HideLoops(context);
    if (step == StepFiles) {
      // The template as UTF-16 with its mark (it may hold any unit), the output in the
      // encoding that reading found.
      std::string bytes("\xFF\xFE");
      bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
      FuzzWriteFile(folder + L"\\fuzz-template.txt", bytes);
      CFileContentSource source(folder + L"\\fuzz-template.txt", 0, false, false, true);
      CFileContentDest dest(folder + L"\\fuzz-output.txt", 0, false, true);
      error = context.ProcessTemplate(source, dest, true);
      if (!error.IsNotEmpty()) {
        CTextEncoding encoding(kEncodingUtf16, false);
        error = ReadTextFile(folder + L"\\fuzz-output.txt", result, false, encoding, false);
      }
    } else {
      CStringContentSource source(text);
      CStringContentDest dest(&result);
      error = context.ProcessTemplate(source, dest, step == StepStringIsolated);
    }
  }
  return error;
}

// Message boxes without a window, for most inputs: a real box costs the presser's round
// trip. The text is read to its end, as a box would.
int WINAPI FakeMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  volatile size_t length = (text ? wcslen(text) : 0) + (caption ? wcslen(caption) : 0);
  (void)length;
  return IDOK;
}

// Real boxes for one input in sixteen, fake ones for the rest, while it lives.
class CFuzzBoxes {
public:
  explicit CFuzzBoxes(const std::wstring& input) {
    const bool real = g_RealBoxes != 0 && Hash(input) % g_RealBoxes == 3 % g_RealBoxes;
    SetOutputMessageBox(real ? nullptr : &FakeMessageBox);
    SetMessageBoxFunction(real ? nullptr : &FakeMessageBox);
  }
  virtual ~CFuzzBoxes() {
    SetOutputMessageBox(nullptr);
    SetMessageBoxFunction(nullptr);
  }
};

CFuzzOutcome RunTemplate(const CFuzzTarget&, const CFuzzSeed& seed, const std::wstring& input,
                         const std::wstring& folder) {
  std::wstring result;
  CErrorText error;
  CFuzzBoxes boxes(input);
  // Mostly as the file functions run templates; now and then as the command line does.
  const uint32_t h = Hash(input);
  const EFuzzStep step = h % 8 == 0 ? StepFiles : h % 8 == 1 ? StepStringIsolated : StepString;
  try {
    error = Evaluate(input, seed, folder, {}, result, true, step);
  } catch (const std::bad_alloc&) {
    return CFuzzOutcome{kOutcomeResource, "memory cap"};
  }
  if (error.IsNotEmpty()) {
    if (!IsClearError(error))
      return Fault("an error that is not an error line: " + Narrow(error.GetErrorText()));
    return Error(error);
  }
  // Text without scripts and without doubled delimiters comes out as it went in.
  if (input.find(L"<#") == std::wstring::npos && input.find(L"#>#>") == std::wstring::npos &&
      result != input)
    return Fault("literal text changed on its way through");
  return Result();
}

int XmlDepth(const CXmlNode& top);

CFuzzOutcome RunDecode(const CFuzzTarget& target, const CFuzzSeed&, const std::wstring& input,
                       const std::wstring& folder) {
  static const CFuzzSeed kNoSeed;
  // The indented text of a tree grows with the square of its depth: a deep tree that a short
  // text gives is decoded only.
  std::wstring script = FuzzDecodeTemplate(target.format);
  if (wcscmp(target.format, L"xmltree") == 0 &&
      XmlDepth(CXmlNode::ParseText(input.c_str(), nullptr, nullptr)) > 2000)
    script = L"<#decode what:input from:\"xmltree\" to:\"out\"#>";
  std::wstring result;
  CErrorText error = Evaluate(script, kNoSeed, folder, {{L"input", input}}, result, false);
  if (error.IsNotEmpty()) {
    if (!IsClearError(error))
      return Fault("an error that is not an error line: " + Narrow(error.GetErrorText()));
    return Error(error);
  }
  return Result();
}

// ---- Parameter qualifiers and the tree they walk.

CFuzzOutcome RunQualifier(const CFuzzTarget&, const CFuzzSeed&, const std::wstring& input,
                          const std::wstring&) {
  CParamPath path;
  CErrorText error = ParseQualifier(input, SourcePosition(1, 1, 1, L"fuzz"), L"fuzz", path);
  if (error.IsNotEmpty())
    return IsClearError(error) ? Error() : Fault("an unclear qualifier error");
  if (path.empty()) return Fault("a qualifier without components parsed");
  bool positions = false;
  for (const CParamId& component : path) {
    if (component.isIndex) positions = true;
    else if (!IsValidName(component.name)) return Fault("an invalid name component was accepted");
    KeyText(component, component.isIndex);
  }
  CParams params;
  CParam* created = nullptr;
  if (!params.Find(path, created, true) || !created) return Fault("find with create found nothing");
  created->SetValue(L"v");
  created->AddChild();
  if (!positions) {
    CParam* found = nullptr;
    if (!params.Find(path, found, false) || found != created)
      return Fault("a created path is not found again");
  }
  // A second walk with create (positions past the end create again), a copy of the whole
  // tree, a sort, and the removal.
  params.Find(path, created, true);
  CParam copy(params.GetRoot());
  copy.SortChildren(SortOrderName, true);
  params.Unset(path);
  if (!positions && params.Exists(path)) return Fault("an unset path still exists");
  return Result();
}

// ---- XML parser and writer.

std::wstring WriteXml(const CXmlNode& node, bool format, bool& consistent) {
  int length = -1;
  wchar_t* text = CXmlNode::CreateXmlText(node, format, &length);
  consistent = text ? length >= 0 && wcslen(text) == size_t(length) : length == 0;
  std::wstring result = text ? std::wstring(text, size_t(length > 0 ? length : 0)) : std::wstring();
  FreeXmlText(text);
  return result;
}

// The number of levels of the tree, counted without recursion.
int XmlDepth(const CXmlNode& top) {
  int deepest = 0;
  std::vector<std::pair<CXmlNode, int>> pending;
  if (!top.IsEmpty()) pending.push_back({top, 1});
  while (!pending.empty()) {
    std::pair<CXmlNode, int> entry = pending.back();
    pending.pop_back();
    if (entry.second > deepest) deepest = entry.second;
    for (int i = 0; i < entry.first.GetChildCount(); ++i)
      pending.push_back({entry.first.GetChild(i), entry.second + 1});
  }
  return deepest;
}

// Visits every node without recursion and checks that the enumeration and the counts agree.
bool WalkXml(const CXmlNode& top) {
  std::vector<CXmlNode> pending(1, top);
  size_t visited = 0;
  while (!pending.empty() && visited < 2000000) {
    CXmlNode node = pending.back();
    pending.pop_back();
    ++visited;
    int total = node.GetElementCount();
    if (total != node.GetChildCount() + node.GetTextCount() + node.GetClearCount() +
                     node.GetAttributeCount())
      return false;
    int children = 0;
    for (int i = 0; i < total; ++i) {
      XmlContentEntry item = node.EnumContents(i);
      if (item.kind == XmlItemNone) return false;
      if (item.kind == XmlItemChild) {
        ++children;
        if (!item.child.GetParent().IsSameNode(node)) return false;
        pending.push_back(item.child);
      }
    }
    if (children != node.GetChildCount() || node.EnumContents(total).kind != XmlItemNone)
      return false;
  }
  return true;
}

CFuzzOutcome RunXml(const CFuzzTarget&, const CFuzzSeed&, const std::wstring& input,
                    const std::wstring&) {
  const uint32_t h = Hash(input);
  // Now and then with the options the program never changes, and with a first tag.
  const bool otherOptions = h % 5 == 0;
  if (otherOptions) SetXmlOptions(0, true, (h >> 3) & 1, (h >> 4) & 1);
  std::wstring firstTag;
  if (h % 4 == 1) {
    size_t open = input.find(L'<');
    size_t end = open == std::wstring::npos ? open : input.find_first_of(L" />\t\r\n", open + 1);
    firstTag = open == std::wstring::npos
                   ? L"a"
                   : input.substr(open + 1, end == std::wstring::npos ? 8 : end - open - 1);
  }
  CFuzzOutcome outcome = Result();
  {
    XmlParseResult result;
    CXmlNode node =
        CXmlNode::ParseText(input.c_str(), firstTag.empty() ? nullptr : firstTag.c_str(), &result);
    if (result.errorCode < 0 || result.errorCode > XmlErrorOutOfMemory)
      outcome = Fault("an unknown parse code");
    else if (result.errorCode <= XmlWarningNoXmlTag && node.IsEmpty())
      outcome = Fault("a warning without a tree");
    else if (result.errorCode > XmlWarningNoXmlTag && !node.IsEmpty())
      outcome = Fault("an error with a tree");
    else if (result.errorCode != 0 && (result.line < 0 || result.column < 0))
      outcome = Fault("a negative position");
    else if (node.IsEmpty()) outcome = Error();
    if (outcome.kind == kOutcomeResult) {
      // The indented text grows with the square of the depth (a tab more on every level): a
      // deep tree that a short text gives is written compact only.
      const bool indent = XmlDepth(node) <= 2000;
      bool consistent = true, copyConsistent = true, compactConsistent = true;
      std::wstring indented = WriteXml(node, indent, consistent);
      std::wstring compact = WriteXml(node, false, compactConsistent);
      CXmlNode copy = node.DeepCopy();
      std::wstring copied = WriteXml(copy, indent, copyConsistent);
      if (!consistent || !compactConsistent || !copyConsistent)
        outcome = Fault("a written length that is not the text's");
      else if (copied != indented) outcome = Fault("a deep copy writes another text");
      else if (!WalkXml(node) || !WalkXml(copy)) outcome = Fault("contents and counts disagree");
      copy.Release();
      // What was written parses again (whatever it gives) and writes again.
      XmlParseResult again;
      CXmlNode reparsed = CXmlNode::ParseText(compact.c_str(), nullptr, &again);
      WriteXml(reparsed, indent, consistent);
      if (!consistent && outcome.kind == kOutcomeResult)
        outcome = Fault("a written length that is not the text's");
    }
  }
  if (otherOptions) SetXmlOptions(1, true, true, true);
  return outcome;
}

// ---- The command-line splitter.

// Windows argument quoting that the splitter reads back as the same item.
std::wstring QuoteItem(const std::wstring& item) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : item) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Consumes a number of items that each item's text decides (also more than there are, and
// negative counts), and fails on an item that holds "!".
class CCountingProcessor : public ICmdLineProcessor {
public:
  size_t calls = 0;
  CCmdLineResult ProcessSwitch(const CCmdLineItemPos& current, const CCmdLineItemPos&) override {
    ++calls;
    CCmdLineResult result;
    const std::wstring& text = current->GetText();
    result.extraConsumed = INT32(Hash(text) % 7) - 2;
    if (text.find(L'!') != std::wstring::npos) {
      result.ok = false;
      result.error = text;
    }
    return result;
  }
};

CFuzzOutcome RunCmdLine(const CFuzzTarget&, const CFuzzSeed&, const std::wstring& input,
                        const std::wstring&) {
  CCmdLine line;
  line.SetCommandLine(input);
  std::wstring requoted;
  for (const CCmdLineItem& item : line.GetItems()) {
    if (item.GetText().empty()) return Fault("an empty item");
    if (item.IsSwitch() != (item.GetText()[0] == L'/'))
      return Fault("a switch that does not begin with /");
    if (!requoted.empty()) requoted += L' ';
    requoted += QuoteItem(item.GetText());
  }
  // Quoted again, the items split into themselves.
  CCmdLine again;
  again.SetCommandLine(requoted);
  if (again.GetItems().size() != line.GetItems().size())
    return Fault("quoted items split into another count");
  for (size_t i = 0; i < line.GetItems().size(); ++i)
    if (again.GetItems()[i].GetText() != line.GetItems()[i].GetText())
      return Fault("a quoted item splits into another: " + Narrow(line.GetItems()[i].GetText()));
  CCountingProcessor processor;
  line.Process(&processor);
  if (processor.calls > line.GetItems().size()) return Fault("more processor calls than items");
  // The argument text of a command line is what follows the program name.
  std::wstring arguments = CCmdLine::GetArgumentsText(input.c_str());
  const size_t length = wcslen(input.c_str());
  if (arguments.size() > length ||
      input.compare(length - arguments.size(), arguments.size(), arguments) != 0)
    return Fault("the argument text is not the end of the command line");
  return Result();
}

// ---- The command-line processor: switches, command files and runs, with the files of the
// end-to-end fixture the seed came from, in the run folder.

CFuzzOutcome RunProcessor(const CFuzzTarget&, const CFuzzSeed& seed, const std::wstring& input,
                          const std::wstring& folder) {
  FuzzEmptyFolder(folder);
  for (const CFuzzSeedFile& file : seed.files)
    if (file.name.find_first_of(L"\\/:") == std::wstring::npos)
      FuzzWriteFile(folder + L"\\" + file.name, file.bytes);
  CFuzzBoxes boxes(input);
  bool ok = false;
  try {
    CCurDirChanger changer(folder);
    CCmdLineProcessor processor;
    HideLoops(processor.GetProcessingContext());
    ok = processor.Run(input.c_str());
  } catch (const std::bad_alloc&) {
    return CFuzzOutcome{kOutcomeResource, "memory cap"};
  }
  return ok ? Result() : Error();
}

// ---- Text files: read in every encoding, write back, read again.

CFuzzOutcome RunTextFile(const CFuzzTarget&, const CFuzzSeed&, const std::wstring& input,
                         const std::wstring& folder) {
  // The input's units as bytes: their low bytes, or both bytes (little-endian).
  std::string bytes;
  const uint32_t h = Hash(input);
  if (h % 2) {
    for (wchar_t c : input) bytes += char(c & 0xFF);
  } else {
    bytes.assign(reinterpret_cast<const char*>(input.data()), input.size() * sizeof(wchar_t));
    if ((h >> 1) % 3 == 0 && !bytes.empty()) bytes.pop_back();  // odd length
  }
  FuzzEmptyFolder(folder);
  const std::wstring first = folder + L"\\in.txt", second = folder + L"\\out.txt";
  if (!FuzzWriteFile(first, bytes)) return Fault("the run folder cannot be written");
  static const wchar_t* const kKeywords[] = {L"auto", L"utf8", L"utf16", L"utf16be", L"ascii"};
  bool anyRead = false;
  for (const wchar_t* keyword : kKeywords) {
    uint32_t type = kEncodingAscii;
    bool given = false;
    if (!ParseEncodingName(keyword, type, given)) return Fault("an encoding keyword is not known");
    CTextEncoding encoding(type, false);
    std::wstring text;
    CErrorText error = ReadTextFile(first, text, false, encoding, given);
    if (error.IsNotEmpty()) {
      if (!text.empty()) return Fault("a failed read left text");
      continue;
    }
    anyRead = true;
    // Written back as a run writes its output, and read as the run read its input, the
    // text must come back unchanged.
    error = WriteTextFile(second, text, encoding, given);
    if (error.IsNotEmpty())
      return Fault("a text that was read cannot be written back: " + Narrow(error.GetErrorText()));
    CTextEncoding again(type, false);
    std::wstring reread;
    error = ReadTextFile(second, reread, false, again, given);
    if (error.IsNotEmpty()) return Fault("a written text cannot be read back");
    if (reread != text)
      return Fault(std::string("a text changed on its way through a file (") + Narrow(keyword) +
                   ")");
  }
  return anyRead ? Result() : Error();
}

// ---- Faults on purpose, to see that the guard catches each kind (asked for by name only).

volatile int* g_Nowhere = nullptr;
char* volatile g_Block = nullptr;  // volatile: the compiler may not drop the bad writes

CFuzzOutcome RunSelfTest(const CFuzzTarget& target, const CFuzzSeed&, const std::wstring& input,
                         const std::wstring&) {
  if (Hash(input) % 2 != 0) return Result();  // a fault in every other input
  const std::string name = target.name;
  if (name == "selftest-crash") *g_Nowhere = 1;
  if (name == "selftest-hang")
    for (;;) Sleep(10);
  if (name == "selftest-throw") throw std::logic_error("thrown on purpose");
  if (name == "selftest-overflow") {
    g_Block = new char[24];
    for (int i = 0; i < 28; ++i) g_Block[i] = 'x';  // past its end
    delete[] g_Block;
  }
  if (name == "selftest-heap") {
    g_Block = static_cast<char*>(malloc(64));
    free(g_Block);
    for (int i = 0; i < 16; ++i) g_Block[i] = 'x';  // after its release
  }
  if (name == "selftest-released") {
    g_Block = new char[40];
    delete[] g_Block;
    g_Block[17] = 'x';  // into the quarantine
  }
  if (name == "selftest-pool") {
    CParam* kept = new CParam;  // a pooled build would keep its chunk while a record lives
    CParam* param = new CParam;
    delete param;
#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"  // the write after the release is the test
#endif
    g_Block = reinterpret_cast<char*>(param);
#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    g_Block[9] = 'x';  // a released record, in the guard's quarantine
    delete kept;
  }
  if (name == "selftest-fault") return Fault("a fault on purpose");
  return Result();
}

// ---- The table.

const std::vector<CFuzzTarget>& BuildTargets() {
  static std::vector<CFuzzTarget> targets;
  if (!targets.empty()) return targets;
  targets = {
      {"parser", L"template", nullptr, 2000, false, 6, &TemplateTokens(), RunParser},
      {"template", L"template", nullptr, 10000, true, 10, &TemplateTokens(), RunTemplate},
      {"qualifier", L"qualifier", nullptr, 2000, false, 2, &TemplateTokens(), RunQualifier},
      {"xml", L"xml", nullptr, 2000, false, 6, &kXmlTokens, RunXml},
      {"cmdline", L"cmdline", nullptr, 2000, false, 3, &kCmdLineTokens, RunCmdLine},
      {"textfile", L"text", nullptr, 4000, false, 2, &kXmlTokens, RunTextFile},
      {"selftest-crash", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-hang", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-throw", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-heap", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-overflow", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-fault", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-released", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"selftest-pool", L"text", nullptr, 2000, false, 0, &kXmlTokens, RunSelfTest},
      {"cmdprocessor", L"cmdline", nullptr, 10000, true, 3, &kCmdLineTokens, RunProcessor},
  };
  // A decode target for every format of the program's table, named and pooled
  // "decode-<keyword>", with the syntax of its dialect (every dialect's for a format none
  // is listed for).
  static const struct {
    const wchar_t* format;
    const std::vector<std::wstring>* tokens;
  } kDialects[] = {
      {L"xml", &kXmlTokens},
      {L"xmltree", &kXmlTokens},
      {L"html", &kHtmlTokens},
      {L"url", &kUrlTokens},
      {L"urlparams", &kUrlTokens},
      {L"csv", &kCsvTokens},
      {L"csvline", &kCsvTokens},
      {L"csvlines", &kCsvTokens},
      {L"tsv", &kCsvTokens},
      {L"tsvline", &kCsvTokens},
      {L"tsvlines", &kCsvTokens},
      {L"rtf", &kRtfTokens},
      {L"quorvelscript", &TemplateTokens()},
      {L"quorvelliteral", &TemplateTokens()},
  };
  for (const auto& dialect : kDialects)
    if (!FindDecodeFormat(dialect.format))
      throw std::logic_error("a dialect for a format the program lacks");
  static std::vector<std::wstring> everyDialect;
  for (const auto* dialect :
       {&TemplateTokens(), &kXmlTokens, &kCsvTokens, &kUrlTokens, &kRtfTokens, &kHtmlTokens})
    everyDialect.insert(everyDialect.end(), dialect->begin(), dialect->end());
  // The rows point at these names: reserved once, the vectors never move them.
  const auto formats = AllFormats();
  static std::vector<std::string> names;
  static std::vector<std::wstring> pools;
  names.reserve(formats.size());
  pools.reserve(formats.size());
  for (const CFormat& format : formats) {
    const std::vector<std::wstring>* tokens = &everyDialect;
    for (const auto& dialect : kDialects)
      if (wcscmp(dialect.format, format.keyword) == 0) tokens = dialect.tokens;
    pools.push_back(L"decode-" + std::wstring(format.keyword));
    names.push_back(FuzzToUtf8(pools.back()));
    targets.push_back(CFuzzTarget{names.back().c_str(), pools.back().c_str(), format.keyword, 3000,
                                  false, 1, tokens, RunDecode});
  }
  return targets;
}

}  // namespace

void AddEncodedSeeds(CFuzzSeeds& seeds, const std::wstring& folder) {
  static const CFuzzSeed kNoSeed;
  const CFuzzSeedPool text = seeds.Pool(L"text");  // a copy: the pools grow below
  if (text.empty()) return;
  for (const CFuzzTarget& target : FuzzTargets()) {
    if (!target.format) continue;
    const std::wstring format = target.format;
    const bool tree = FindDecodeFormat(format)->isTree;
    const std::wstring encode =
        tree ? L"<#decode what:input from:\"csvlines\" to:\"t\"#><#encode what:t for:\"" + format +
                   L"\"#>"
             : L"<#encode what:input for:\"" + format + L"\"#>";
    const size_t count = text.size() < 24 ? text.size() : 24;
    for (size_t k = 0; k < count; ++k) {
      const CFuzzSeed& source = text[k * text.size() / count];
      if (source.text.size() > 4096) continue;
      std::wstring result;
      if (!Evaluate(encode, kNoSeed, folder, {{L"input", source.text}}, result, false)
               .IsNotEmpty() &&
          !result.empty())
        seeds.Add(target.pool, result, L"encoded " + source.origin);
    }
  }
}

const std::vector<CFuzzTarget>& FuzzTargets() { return BuildTargets(); }

void SetFuzzLoopsAllowed(bool allowed) { g_LoopsAllowed = allowed; }
void SetFuzzRealBoxes(unsigned every) { g_RealBoxes = every; }

const CFuzzTarget* FindFuzzTarget(const std::string& name) {
  for (const CFuzzTarget& target : FuzzTargets())
    if (name == target.name) return &target;
  return nullptr;
}
