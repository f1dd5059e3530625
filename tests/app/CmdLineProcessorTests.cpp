/*
 * Tests the command line processor by running whole argument strings and checking what they leave
 * behind: message boxes, output and feedback files, parameters and the current folder. A fixture
 * gives each of its tests a scratch folder as current folder and replaces the shell calls with
 * fakes that collect the boxes for inspection. Most tests call Run, which processes the switches
 * in order and flushes the collected feedback at its end. Tests that must look at feedback before
 * that flush call ProcessSwitch, AddFeedback or ProcessCommandFile directly. The fakes keep
 * collecting across processors, so a test that uses several clears the boxes in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFakes.h"
#include "app/App.h"
#include "app/CmdLineProcessor.h"
#include "app/StartUp.h"
#include "engine/ParamPath.h"
#include "foundation/CurDirChanger.h"
#include "foundation/Text.h"
#include "tests/common/AnsiCodePage.h"
#include "tests/common/TempFolder.h"

using namespace NQuorvel;

namespace {

std::wstring Text(UINT id) { return CText(id, L"missing").GetString(); }

// Compares the string resources character for character, including the line break that ends 40074
// and the bracketed placeholders. Later tests spell out the finished messages with the
// placeholders filled in, so a reworded resource has to be changed both here and there.
TEST(CmdLineStrings, TextsLoadExactly) {
  struct Case {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {40065, L"Base path not specified for \"[SWITCH]\""},
      {40066, L"Cannot write feedback to file \"[FILEPATH]\""},
      {40067, L"Quorvel - Cannot write feedback to file"},
      {40068, L"Command file not specified for \"[SWITCH]\""},
      {40072, L"Quorvel - Done processing"},
      {40073, L"Encoding type not specified for \"[SWITCH]\""},
      {40074, L"Error(s) occured;\r\n"},
      {40075, L"Quorvel - Error processing"},
      {40076, L"Error reading command file \"[FILEPATH]\""},
      {40077, L"Feedback destination not specified for \"[SWITCH]\""},
      {40078, L"Feedback file not specified for \"[SWITCH]\""},
      {40079, L"Feedback mode not specified for \"[SWITCH]\""},
      {40080, L"Input file not specified for \"[SWITCH]\""},
      {40081, L"Lone option \"[OPTION]\" given without accompanying switch"},
      {40082, L"No input file specified"},
      {40083, L"No output file specified"},
      {40084, L"Parameter name not specified for \"[SWITCH]\""},
      {40085, L"Nothing specified to process"},
      {40086, L"Output file not specified for \"[SWITCH]\""},
      {40087, L"Parameter name \"[PARAM]\" not valid while processing \"[SWITCH]\""},
      {40088, L"Processed \"[INFILEPATH]\" to \"[OUTFILEPATH]\"."},
      {40089, L"Unknown encoding type \"[TYPE]\" given for \"[SWITCH]\""},
      {40090, L"Unknown feedback destination \"[DEST]\" given for \"[SWITCH]\""},
      {40091, L"Unknown feedback mode \"[MODE]\" given for \"[SWITCH]\""},
      {40092, L"Unknown switch \"[SWITCH]\" given"},
      {40093,
       L"Command file \"[FILEPATH]\" not processed: command files nest at most [NUMBER] "
       L"levels deep"},
      {40094, L"Output file \"[OUTFILEPATH]\" is the same file as input file \"[INFILEPATH]\""},
      {40152,
       L"Feedback file \"[FILEPATH]\" is the same file as input file \"[INFILEPATH]\": the "
       L"feedback is shown here instead"},
      {40153, L"Not enough memory to process file \"[FILEPATH]\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.id), c.text) << c.id;
}

std::wstring CurrentFolder() {
  wchar_t buffer[MAX_PATH * 2];
  // On success the call returns the length without the terminating null, which is the length the
  // string constructor needs.
  DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
  return std::wstring(buffer, n);
}

// UTF-8 bytes of a wide text (the test texts are small).
std::string Utf8(const std::wstring& text) {
  // An empty text must return early because WideCharToMultiByte treats a source length of zero as
  // an error.
  if (text.empty()) return std::string();
  // The first call only measures. The source length is passed explicitly rather than as -1, so the
  // count has no terminating null: the single character U+20AC gives n = 3.
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// UTF-16 bytes, little- or big-endian.
std::string Utf16(const std::wstring& text, bool bigEndian) {
  // No byte order mark is written, so callers that want one put it in front themselves. U+20AC
  // becomes the bytes 20 AC in big-endian order and AC 20 in little-endian order.
  std::string out;
  for (wchar_t c : text) {
    char lo = char(c & 0xFF), hi = char((c >> 8) & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

const std::string kUtf8Bom = "\xEF\xBB\xBF";

std::wstring g_ProgramPath;
// Stands in for the module file name lookup and answers with g_ProgramPath, so a test decides in
// which folder the program appears to lie. The size check counts the terminating null; the
// returned length does not.
DWORD WINAPI ProgramPathFake(HMODULE, LPWSTR buffer, DWORD size) {
  if (g_ProgramPath.size() + 1 > size) return 0;
  wcscpy(buffer, g_ProgramPath.c_str());
  return DWORD(g_ProgramPath.size());
}

// Every test runs in a fresh folder of its own, which is the current folder meanwhile;
// message boxes and the help viewer are fakes.
class CmdLineProcessorTest : public ::testing::Test {
protected:
  // The fakes go in first, so a box raised from here on is recorded instead of waiting for a user.
  void SetUp() override {
    ShellFakes::Install();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps parallel test processes apart and the serial keeps tests within one
    // process apart. Since Windows reuses process ids, a folder of the same name may remain from
    // an earlier run and is removed before the new one is created.
    static int serial = 0;
    m_Folder = std::wstring(temp) + L"quorvel-cmdline-" + std::to_wstring(GetCurrentProcessId()) +
               L"-" + std::to_wstring(++serial);
    TempFolder::RemoveTree(m_Folder);
    ASSERT_TRUE(CreateDirectoryW(m_Folder.c_str(), nullptr));
    // The path is made absolute while the old current folder still applies. PathOf then stays
    // correct when the current folder changes, and its results can be compared with full paths in
    // error messages.
    m_Folder = FullPath(m_Folder);
    m_FolderChanger.Change(m_Folder);
  }
  void TearDown() override {
    // The current folder has to move away first, because Windows does not remove a folder that is
    // a process's current folder.
    m_FolderChanger.Restore();
    TempFolder::RemoveTree(m_Folder);
    RestoreShellCalls();
  }

  static std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    return std::wstring(buffer, n);
  }
  std::wstring PathOf(const std::wstring& name) const { return m_Folder + L"\\" + name; }

  void WriteBytes(const std::wstring& name, const std::string& bytes) {
    // Creates just the last folder of the name, and ignores the failure when it exists already.
    // For sub\deeper\more.txt this makes sub\deeper, so sub must have been created by an earlier
    // write.
    size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos)
      CreateDirectoryW(PathOf(name.substr(0, slash)).c_str(), nullptr);
    // A failing ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and may report follow-up failures.
    ASSERT_TRUE(WriteTestFile(PathOf(name), bytes)) << name;
  }
  void WriteText(const std::wstring& name, const std::wstring& text) {
    WriteBytes(name, Utf8(text));
  }
  std::string ReadBytes(const std::wstring& name) { return ::ReadTestFile(PathOf(name)); }
  bool Exists(const std::wstring& name) {
    return GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  static std::vector<ShownBox>& Boxes() { return ShellFakes::Boxes(); }

  // The parameter of the qualifier, or null.
  static const CParam* Param(CCmdLineProcessor& processor, const wchar_t* qualifier) {
    CParamPath path;
    // ParseQualifier reports a bad name through a non-empty text. A malformed qualifier therefore
    // reads the same as a parameter that does not exist.
    if (ParseQualifier(qualifier, SourcePosition(), L"", path).IsNotEmpty()) return nullptr;
    // Starts as null, so a lookup that finds nothing reads as absence. The lookup must not create
    // anything, since tests use it to prove that a parameter is missing.
    CParam* param = nullptr;
    processor.GetProcessingContext().GetParams().Find(path, param, false);
    return param;
  }
  // Keeps an absent parameter, "(none)", apart from one that exists with an empty value, "".
  // Several tests depend on that difference.
  static std::wstring Value(CCmdLineProcessor& processor, const wchar_t* qualifier) {
    const CParam* param = Param(processor, qualifier);
    return param ? param->GetValue() : L"(none)";
  }
  // Gives an empty list both for a missing parameter and for one without children. A test that
  // must tell them apart checks Param first.
  static std::vector<std::wstring> ChildValues(CCmdLineProcessor& processor,
                                               const wchar_t* qualifier) {
    std::vector<std::wstring> values;
    if (const CParam* param = Param(processor, qualifier))
      for (const CParam* child : param->GetChildren()) values.push_back(child->GetValue());
    return values;
  }

  // One box of feedback: its text, caption and type, without owner.
  static void ExpectOneBox(const std::wstring& text, bool error) {
    // Guards the indexing below. It ends only this helper on failure, so the calling test
    // continues.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].owner, static_cast<HWND>(nullptr));
    EXPECT_EQ(Boxes()[0].text, text);
    EXPECT_EQ(Boxes()[0].caption,
              error ? L"Quorvel - Error processing" : L"Quorvel - Done processing");
    EXPECT_EQ(Boxes()[0].type, error ? 0x30u : 0u);
  }

  std::wstring m_Folder;
  CCurDirChanger m_FolderChanger;
};

// Quoted empty strings and blanks count as no items at all. The result and the box disagree on
// purpose: Run returns true, yet the message is recorded as an error and gets the error caption.
// The feedback text is empty afterwards because Run has flushed it.
TEST_F(CmdLineProcessorTest, NoItemsSucceedWithNothingSpecifiedAsError) {
  for (const wchar_t* arguments : {L"", L"\"\"", L"  \"\"  \"\" "}) {
    Boxes().clear();
    CCmdLineProcessor processor;
    EXPECT_TRUE(processor.Run(arguments)) << arguments;
    ExpectOneBox(L"Nothing specified to process", true);
    EXPECT_TRUE(processor.HasAnyMessage());
    EXPECT_EQ(processor.GetFeedbackText(), L"");
  }
}

// /set takes the next item as value unless that item is a switch, so "/SET empty /Set" leaves an
// empty value. The path list.#2.name asks for a second child where there is none; one child is
// appended, and it is then found as list.#1. Setting parameters adds no message, hence the box.
TEST_F(CmdLineProcessorTest, SetCreatesFindsAndTakesAValueThatIsNoSwitch) {
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/set title Hello /SET empty /Set list.#2.name x /set kept k "
                    L"/set kept"));
  ExpectOneBox(L"Nothing specified to process", true);
  EXPECT_EQ(Value(processor, L"title"), L"Hello");
  EXPECT_EQ(Value(processor, L"empty"), L"");
  EXPECT_EQ(Value(processor, L"kept"), L"k");             // a name alone leaves the value
  EXPECT_EQ(ChildValues(processor, L"list").size(), 1u);  // a missing position adds one
  EXPECT_EQ(Value(processor, L"list.#1.name"), L"x");
}

TEST_F(CmdLineProcessorTest, SetNameFailuresStopThePass) {
  // The row with the name [SWITCH] checks that inserted text is not itself searched for
  // placeholders. Otherwise the typed name would turn into "/setsubparams" in the message. The
  // switch is quoted with the letter case that was typed.
  struct Case {
    const wchar_t* arguments;
    std::wstring message;
  } cases[] = {
      {L"/set a!b v /set c d", L"Parameter name \"a!b\" not valid while processing \"/set\""},
      {L"/SET \"with blank\" v",
       L"Parameter name \"with blank\" not valid while processing \"/SET\""},
      {L"/set list.#x v", L"Parameter name \"list.#x\" not valid while processing \"/set\""},
      {L"/set a. v", L"Parameter name \"a.\" not valid while processing \"/set\""},
      {L"/setsubparams [SWITCH] v",
       L"Parameter name \"[SWITCH]\" not valid while processing "
       L"\"/setsubparams\""},
      {L"/unset a..b", L"Parameter name \"a..b\" not valid while processing \"/unset\""},
      {L"/set", L"Parameter name not specified for \"/set\""},
      {L"/set a 1 /Setsubparams", L"Parameter name not specified for \"/Setsubparams\""},
      {L"/UNSET", L"Parameter name not specified for \"/UNSET\""},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    CCmdLineProcessor processor;
    EXPECT_FALSE(processor.Run(c.arguments)) << c.arguments;
    ExpectOneBox(c.message, true);
    // Only the first row has a switch after the failing one. There c must stay absent, which shows
    // that the pass ended at the bad name.
    EXPECT_EQ(Value(processor, L"c"), L"(none)") << c.arguments;
  }
}

// /go is not swallowed as the value of title, so it runs as a switch of its own and fails for lack
// of an input file. The parameter set before the failure remains, with an empty value.
TEST_F(CmdLineProcessorTest, SetBeforeGoCreatesAnEmptyParameterAndGoIsASwitch) {
  CCmdLineProcessor processor;
  EXPECT_FALSE(processor.Run(L"/set title /go"));
  ExpectOneBox(L"No input file specified", true);
  EXPECT_EQ(Value(processor, L"title"), L"");
}

// The second /setsubparams drops old1 to old3 and leaves a and b, while the value v of the parent
// is untouched. Without values the switch still creates the parameter, with no children.
TEST_F(CmdLineProcessorTest, SetSubParamsReplacesTheSubParametersAndKeepsTheValue) {
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/set list v /setsubparams list old1 old2 old3 "
                    L"/setsubparams list a b /set after x /setsubparams none"));
  EXPECT_EQ(Value(processor, L"list"), L"v");
  EXPECT_EQ(ChildValues(processor, L"list"), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(Value(processor, L"after"), L"x");  // the switch ended the values
  // Stops the test here if the parameter is missing, because the next line dereferences the
  // pointer.
  ASSERT_NE(Param(processor, L"none"), nullptr);
  EXPECT_EQ(Param(processor, L"none")->GetChildCount(), 0);
  // Generated names, different for each value.
  std::vector<CParam*> children = Param(processor, L"list")->GetChildren();
  EXPECT_NE(children[0]->GetKey().name, children[1]->GetKey().name);
  EXPECT_FALSE(children[0]->GetKey().name.empty());
}

// Removing list.#1 deletes a, so b moves from position 2 to 1 and takes its child deep along.
// Names are matched without regard to case, since /unset GONE removes gone.
TEST_F(CmdLineProcessorTest, UnsetDeletesTheSubtreeAndAMissingNameIsNoError) {
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/setsubparams list a b c /set list.#2.deep x /unset list.#1 "
                    L"/unset nothing.here /set gone 1 /unset GONE"));
  EXPECT_EQ(ChildValues(processor, L"list"), (std::vector<std::wstring>{L"b", L"c"}));
  EXPECT_EQ(Value(processor, L"list.#1.deep"), L"x");  // moved up one position
  EXPECT_EQ(Param(processor, L"gone"), nullptr);
  EXPECT_EQ(Param(processor, L"nothing"), nullptr);  // nothing created on the way
}

TEST_F(CmdLineProcessorTest, SwitchFailuresNameTheSwitchAsTyped) {
  // A switch that needs an argument takes the next item even if it looks like a switch, which is
  // why /go is reported as an unknown destination. Switch names must match in full: /sets is not
  // read as /set. /go with neither file named reports the input file, so that check comes before
  // the one for the output file.
  struct Case {
    const wchar_t* arguments;
    std::wstring message;
  } cases[] = {
      {L"/basepath", L"Base path not specified for \"/basepath\""},
      {L"/commandFile", L"Command file not specified for \"/commandFile\""},
      {L"/inencoding", L"Encoding type not specified for \"/inencoding\""},
      {L"/OUTENCODING", L"Encoding type not specified for \"/OUTENCODING\""},
      {L"/commandfileencoding", L"Encoding type not specified for \"/commandfileencoding\""},
      {L"/feedbackdest", L"Feedback destination not specified for \"/feedbackdest\""},
      {L"/feedbackdest FILE", L"Feedback file not specified for \"/feedbackdest\""},
      {L"/FeedbackDest /go", L"Unknown feedback destination \"/go\" given for \"/FeedbackDest\""},
      {L"/feedbackdest printer",
       L"Unknown feedback destination \"printer\" given for \"/feedbackdest\""},
      {L"/feedbackmode", L"Feedback mode not specified for \"/feedbackmode\""},
      {L"/feedbackmode [SWITCH]",
       L"Unknown feedback mode \"[SWITCH]\" given for \"/feedbackmode\""},
      {L"/in", L"Input file not specified for \"/in\""},
      {L"/out", L"Output file not specified for \"/out\""},
      {L"/in a.txt b.txt", L"Lone option \"b.txt\" given without accompanying switch"},
      {L"word /set a b", L"Lone option \"word\" given without accompanying switch"},
      {L"/go", L"No input file specified"},
      {L"/out b.txt /go", L"No input file specified"},
      {L"/in a.txt /go", L"No output file specified"},
      {L"/inencoding latin1", L"Unknown encoding type \"latin1\" given for \"/inencoding\""},
      {L"/outencoding utf-8", L"Unknown encoding type \"utf-8\" given for \"/outencoding\""},
      {L"/x", L"Unknown switch \"/x\" given"},
      {L"/", L"Unknown switch \"/\" given"},
      {L"/sets a b", L"Unknown switch \"/sets\" given"},
      {L"/s\xE9t a b", L"Unknown switch \"/s\xE9t\" given"},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    CCmdLineProcessor processor;
    EXPECT_FALSE(processor.Run(c.arguments)) << c.arguments;
    ExpectOneBox(c.message, true);
  }
}

// The first /go is consumed as the name of the input file, so nothing is processed here. The type
// numbers run 0 for ascii, 1 for utf8, 2 for utf16le and 3 for utf16be. The base path is not a
// separate setting but lives in the parameter _BasePath, where templates and path resolution can
// share it.
TEST_F(CmdLineProcessorTest, FilesAndEncodingsAreKeptAsTyped) {
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/in /go /OUT \\sub\\b.txt /InEncoding UTF16BE /outencoding utf8 "
                    L"/commandfileencoding utf16le /basepath Z:\\base"));
  EXPECT_EQ(processor.GetInputFile(), L"/go");  // any next item is the file name
  EXPECT_EQ(processor.GetOutputFile(), L"\\sub\\b.txt");
  EXPECT_TRUE(processor.IsInputEncodingGiven());
  EXPECT_EQ(processor.GetInputEncodingType(), 3u);
  EXPECT_TRUE(processor.IsOutputEncodingGiven());
  EXPECT_EQ(processor.GetOutputEncodingType(), 1u);
  EXPECT_TRUE(processor.IsCommandFileEncodingGiven());
  EXPECT_EQ(processor.GetCommandFileEncodingType(), 2u);
  EXPECT_EQ(Value(processor, L"_BasePath"), L"Z:\\base");

  // "auto" brings back detection and leaves the type.
  EXPECT_TRUE(processor.Run(L"/inencoding Auto /outencoding ascii"));
  EXPECT_FALSE(processor.IsInputEncodingGiven());
  EXPECT_EQ(processor.GetInputEncodingType(), 3u);
  EXPECT_EQ(processor.GetOutputEncodingType(), 0u);
  EXPECT_TRUE(processor.Run(L"/commandfileencoding utf16"));
  EXPECT_EQ(processor.GetCommandFileEncodingType(), 2u);
}

TEST_F(CmdLineProcessorTest, AddFeedbackRecordsAsTheModeAllows) {
  struct Case {
    int32_t mode;
    std::wstring recorded;
  } cases[] = {
      {CCmdLineProcessor::kFeedbackAll, L"info 1\r\nerror 1\r\ninfo 2"},
      {CCmdLineProcessor::kFeedbackErrors, L"error 1"},
      {CCmdLineProcessor::kFeedbackNone, L""},
  };
  // Indexed by the mode value itself, so the words must stay in the numeric order of the
  // constants: all is 0, errors is 1 and none is 2.
  const wchar_t* modes[] = {L"all", L"ERROR", L"None"};
  for (const Case& c : cases) {
    CCmdLineProcessor processor;
    CCmdLineItems items = {CCmdLineItem(L"/feedbackmode"), CCmdLineItem(modes[c.mode])};
    // Called directly rather than through Run, which would flush at its end and leave no recorded
    // text to examine. extraConsumed counts the items taken after the switch, here the mode word
    // alone. The caller needs it to know where the next switch starts.
    CCmdLineResult result = processor.ProcessSwitch(items.begin(), items.end());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.extraConsumed, 1);
    EXPECT_EQ(processor.GetFeedbackMode(), c.mode);
    // Changing the mode is not itself a message, so a command line with nothing but mode switches
    // still counts as having nothing to process.
    EXPECT_FALSE(processor.HasAnyMessage());

    processor.AddFeedback(L"info 1", false);
    EXPECT_TRUE(processor.HasAnyMessage());  // recorded or not
    EXPECT_FALSE(processor.HasErrorsSinceFlush());
    processor.AddFeedback(CText(L"error 1"), true);
    EXPECT_TRUE(processor.HasErrorsSinceFlush());  // recorded or not
    processor.AddFeedback(L"info 2", false);
    EXPECT_EQ(processor.GetFeedbackText(), c.recorded) << c.mode;
  }
}

TEST_F(CmdLineProcessorTest, FlushShowsOneBoxAndEmptiesTheFeedback) {
  CCmdLineProcessor processor;
  processor.FlushFeedback();  // nothing recorded: nothing shown
  EXPECT_TRUE(Boxes().empty());

  processor.AddFeedback(L"first", false);
  processor.AddFeedback(L"second", false);
  processor.FlushFeedback();
  ExpectOneBox(L"first\r\nsecond", false);
  // Flushing empties the text and clears the error state, but HasAnyMessage stays true for the
  // life of the processor. Run relies on it to decide whether "Nothing specified to process" is
  // due.
  EXPECT_EQ(processor.GetFeedbackText(), L"");
  EXPECT_TRUE(processor.HasAnyMessage());

  Boxes().clear();
  processor.AddFeedback(L"bad", true);
  processor.FlushFeedback();
  ExpectOneBox(L"bad", true);
  EXPECT_FALSE(processor.HasErrorsSinceFlush());

  // An error the mode did not record still makes the next box an error box.
  Boxes().clear();
  // Shows no box of its own: messages were added earlier, so Run does not add 40085. If a flush
  // reset that state, a second box would appear and the count below would fail.
  EXPECT_TRUE(processor.Run(L"/feedbackmode error"));
  processor.AddFeedback(L"error", true);
  CCmdLineItems items = {CCmdLineItem(L"/feedbackmode"), CCmdLineItem(L"all")};
  processor.ProcessSwitch(items.begin(), items.end());
  processor.FlushFeedback();
  ExpectOneBox(L"error", true);
}

TEST_F(CmdLineProcessorTest, HelpShowsTheCommandLineTopicWithoutOwner) {
  // A program that lies in this test's folder, away from the help file that the build puts
  // beside the test programs. Without a help file: the opener's box, then the run's 40085
  // box; the run succeeds.
  g_ProgramPath = PathOf(L"Quorvel.exe");
  // Makes the lookup of the program's folder answer with the scratch folder, so the test controls
  // whether a help file exists beside the program.
  SetModuleFileNameFunction(ProgramPathFake);
  CApp app(nullptr);
  CApp* saved = g_App;
  // The processor reaches the application through this global. The inner blocks end each processor
  // before the pointer is put back.
  g_App = &app;
  {
    CCmdLineProcessor processor;
    EXPECT_TRUE(processor.Run(L"/?"));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].owner, static_cast<HWND>(nullptr));
    EXPECT_EQ(Boxes()[0].text, Text(40021));
    EXPECT_EQ(Boxes()[0].caption, Text(40013));
    // Showing help adds no feedback message, so the run still ends with the "nothing specified"
    // box, whether or not the help opened.
    EXPECT_EQ(Boxes()[1].text, L"Nothing specified to process");
    EXPECT_EQ(Boxes()[1].caption, L"Quorvel - Error processing");
  }
  // With one.
  WriteBytes(L"Help\\Quorvel_EN.chm", "");
  Boxes().clear();
  {
    CCmdLineProcessor processor;
    EXPECT_TRUE(processor.Run(L"/HELP /set a b /?"));
    // One call for /HELP and one for /?. The first phase made none, because without a help file
    // the viewer is not reached. The /set between the two shows that help does not end the pass.
    ASSERT_EQ(ShellFakes::ViewerCalls().size(), 2u);
    for (const ViewerCall& call : ShellFakes::ViewerCalls()) {
      EXPECT_EQ(call.file, PathOf(L"Help\\Quorvel_EN.chm") + L"::/command-line-usage.html");
      EXPECT_EQ(call.command, kHHDisplayToc);
    }
    EXPECT_EQ(Value(processor, L"a"), L"b");
    ExpectOneBox(L"Nothing specified to process", true);
  }
  // The viewer failing does not fail the switch.
  Boxes().clear();
  ShellFakes::ViewerWindow() = nullptr;
  {
    CCmdLineProcessor processor;
    EXPECT_TRUE(processor.Run(L"/help"));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, Text(40013));
  }
  // Must happen before app goes out of scope, or the global would point to a destroyed object.
  // Passing null below takes the fake lookup out again for later tests.
  g_App = saved;
  SetModuleFileNameFunction(nullptr);
}

TEST_F(CmdLineProcessorTest, GoProcessesTheTemplateAndReportsTheNamesAsTyped) {
  // The literal is split after \xDF because a hex escape takes as many hex digits as follow.
  // Joined, the letter e would become part of the escape. The same split is needed in the expected
  // text.
  WriteBytes(L"a.txt", kUtf8Bom + Utf8(L"Gr\xFC\xDF"
                                       L"e\r\n"));
  CCmdLineProcessor processor;
  EXPECT_TRUE(processor.Run(L"/set title Hello /in a.txt /out b.txt /go"));
  ExpectOneBox(L"Processed \"a.txt\" to \"b.txt\".", false);
  EXPECT_EQ(ReadBytes(L"b.txt"), kUtf8Bom + Utf8(L"Gr\xFC\xDF"
                                                 L"e\r\n"));
  EXPECT_EQ(Value(processor, L"title"), L"Hello");
  // The run's own parameters are taken back afterwards.
  EXPECT_EQ(Param(processor, L"_InFile"), nullptr);
}

TEST_F(CmdLineProcessorTest, RunsSeeTheSwitchesParametersAndAreIsolated) {
  // The template writes the value of a first and changes parameters afterwards. The first output
  // is therefore "1", and the second template shows whether the changes survived: "1,clean" means
  // that a is 1 again and new is gone.
  WriteBytes(L"t.txt",
             "<#use param:\"a\";set param:\"a\" to:\"changed\";set param:\"new\" to:\"x\"#>");
  WriteBytes(L"u.txt",
             "<#use param:\"a\"#>,<#if paramset:\"new\" then:\"leaked\" else:\"clean\"#>");
  CCmdLineProcessor processor;
  EXPECT_TRUE(processor.Run(L"/set a 1 /in t.txt /out o.txt /go /in u.txt /out p.txt /go"));
  EXPECT_EQ(ReadBytes(L"o.txt"), "1");
  EXPECT_EQ(ReadBytes(L"p.txt"), "1,clean");
  EXPECT_EQ(Value(processor, L"a"), L"1");
  EXPECT_EQ(Param(processor, L"new"), nullptr);
}

TEST_F(CmdLineProcessorTest, GoUsesTheGivenEncodingsAndTheBasePath) {
  // The input has no byte order mark, so it is read correctly only because its encoding is given.
  // The names with a leading backslash are taken relative to the base path, which puts both files
  // in sub. The output is little-endian with a mark: FF FE 41 00 AC 20.
  WriteBytes(L"sub\\in.txt", Utf16(L"A\x20AC", true));
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/basepath sub /inencoding utf16be /outencoding utf16 "
                    L"/in \\in.txt /out \\out.txt /go"));
  ExpectOneBox(L"Processed \"\\in.txt\" to \"\\out.txt\".", false);
  EXPECT_EQ(ReadBytes(L"sub\\out.txt"), "\xFF\xFE" + Utf16(L"A\x20AC", false));
}

TEST_F(CmdLineProcessorTest, GoRefusesAnOutputFileThatIsTheInputFile) {
  // Both names are resolved against the base path of that moment before they are compared.
  WriteBytes(L"sub\\t.txt", "<#set param:\"a\" to:\"1\"#>keep");
  CCmdLineProcessor processor;
  // \t.txt resolves against the base path to sub\t.txt, while sub\T.txt resolves against the
  // current folder to the same file in different letter case. Comparing the typed names would miss
  // this. The template's output would be "keep" alone, so the unchanged content proves that
  // nothing was written.
  EXPECT_FALSE(processor.Run(L"/basepath sub /in \\t.txt /out sub\\T.txt /go /set after 1"));
  ExpectOneBox(L"Output file \"sub\\T.txt\" is the same file as input file \"\\t.txt\"", true);
  EXPECT_EQ(ReadBytes(L"sub\\t.txt"), "<#set param:\"a\" to:\"1\"#>keep");
  EXPECT_EQ(Param(processor, L"after"), nullptr) << "the pass stops";
}

TEST_F(CmdLineProcessorTest, FailingGoRecordsTheRunsErrorAfter40074) {
  WriteBytes(L"bad.txt", "text <# unknownfunction #> more");
  CCmdLineProcessor processor;
  EXPECT_FALSE(processor.Run(L"/in missing.txt /out b.txt /go /set after 1"));
  ASSERT_EQ(Boxes().size(), 1u);
  // The run's own message names the full path, unlike the processor's messages, which repeat the
  // name as typed.
  EXPECT_EQ(Boxes()[0].text, L"Error(s) occured;\r\n\r\n- Cannot read from file \"" +
                                 PathOf(L"missing.txt") + L"\"");
  EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Error processing");
  EXPECT_EQ(Param(processor, L"after"), nullptr);
  EXPECT_FALSE(Exists(L"b.txt"));

  Boxes().clear();
  CCmdLineProcessor second;
  EXPECT_FALSE(second.Run(L"/in bad.txt /out b.txt /go"));
  ASSERT_EQ(Boxes().size(), 1u);
  const std::wstring& text = Boxes()[0].text;
  // The 19 characters are the 17 of "Error(s) occured;" plus the line break.
  EXPECT_EQ(text.compare(0, 19, L"Error(s) occured;\r\n"), 0) << text;
  EXPECT_NE(text.find(L"file \"bad.txt\""), std::wstring::npos) << text;
  EXPECT_FALSE(Exists(L"b.txt"));
}

TEST_F(CmdLineProcessorTest, SeveralRunsGoToOneFeedbackFile) {
  WriteBytes(L"a.txt", "one");
  WriteBytes(L"c.txt", "two");
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/feedbackdest file out.log /in a.txt /out b.txt /go "
                    L"/in c.txt /out d\xE9.txt /go"));
  // Both messages are held until Run ends and then written at once. That gives one byte order mark
  // at the start, a line break between the messages and none after the last.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(ReadBytes(L"out.log"), kUtf8Bom + Utf8(L"Processed \"a.txt\" to \"b.txt\".\r\n"
                                                   L"Processed \"c.txt\" to \"d\xE9.txt\"."));
  EXPECT_EQ(ReadBytes(L"d\xE9.txt"), "two");
  EXPECT_EQ(processor.GetFeedbackFile(), L"out.log");
  EXPECT_TRUE(processor.IsFeedbackToFile());
}

TEST_F(CmdLineProcessorTest, DestinationSwitchFlushesWhatCameBefore) {
  WriteBytes(L"a.txt", "one");
  const std::wstring processed = L"Processed \"a.txt\" to \"b.txt\".";
  {
    CCmdLineProcessor processor;
    // The destination switch flushes the first message into a box before it takes effect, so two
    // boxes appear instead of one with both texts. The second /go reuses the files named earlier,
    // since /in and /out stay set after a run.
    EXPECT_TRUE(processor.Run(L"/in a.txt /out b.txt /go /feedbackdest screen /go"));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, processed);
    EXPECT_EQ(Boxes()[1].text, processed);
    EXPECT_EQ(Boxes()[1].caption, L"Quorvel - Done processing");
  }
  // Every flush replaces the file: the second text alone remains.
  Boxes().clear();
  // Longer than the feedback that replaces it, so leftover bytes would show if the file were
  // overwritten without being shortened.
  WriteBytes(L"fb.log", "older and longer content than what follows");
  {
    CCmdLineProcessor processor;
    // The second destination switch writes the "Processed" message to fb.log. The error from /x is
    // flushed at the end and replaces it, even though the file name is the same.
    EXPECT_FALSE(
        processor.Run(L"/feedbackdest file fb.log /in a.txt /out b.txt /go "
                      L"/feedbackdest file fb.log /x"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadBytes(L"fb.log"), kUtf8Bom + "Unknown switch \"/x\" given");
  }
  // Screen again after a file: the file gets what came before.
  {
    CCmdLineProcessor processor;
    EXPECT_TRUE(
        processor.Run(L"/feedbackdest file first.log /in a.txt /out b.txt /go "
                      L"/feedbackdest screen /go"));
    EXPECT_EQ(ReadBytes(L"first.log"), kUtf8Bom + Utf8(processed));
    ExpectOneBox(processed, false);
  }
}

TEST_F(CmdLineProcessorTest, FeedbackFileIsResolvedWhenWritten) {
  CreateDirectoryW(PathOf(L"base").c_str(), nullptr);
  CCmdLineProcessor processor;
  // The base path is set after the feedback file is named, yet the file lands in base, because
  // \fb.log is resolved at the flush at the end of the pass.
  EXPECT_FALSE(processor.Run(L"/feedbackdest file \\fb.log /basepath base /x"));
  EXPECT_EQ(ReadBytes(L"base\\fb.log"), kUtf8Bom + "Unknown switch \"/x\" given");
}

TEST_F(CmdLineProcessorTest, UnwritableFeedbackFileIsReportedAndDiscarded) {
  // Failing to write the feedback does not change the result of Run, which depends on the switches
  // alone. The recorded text is dropped and not retried: one box names the file as typed, and the
  // "nothing specified" message of the first row is lost.
  struct Case {
    const wchar_t* arguments;
    bool result;
  } cases[] = {
      {L"/feedbackdest file no\\such\\folder\\fb.log /set a b", true},
      {L"/feedbackdest file no\\such\\folder\\fb.log /x", false},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    CCmdLineProcessor processor;
    EXPECT_EQ(processor.Run(c.arguments), c.result) << c.arguments;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].owner, static_cast<HWND>(nullptr));
    EXPECT_EQ(Boxes()[0].text, L"Cannot write feedback to file \"no\\such\\folder\\fb.log\"");
    EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Cannot write feedback to file");
    EXPECT_EQ(Boxes()[0].type, 0x30u);
    EXPECT_EQ(processor.GetFeedbackText(), L"");
  }
  // A folder in the way of the file: the old folder stays, nothing is claimed written.
  CreateDirectoryW(PathOf(L"dir.log").c_str(), nullptr);
  Boxes().clear();
  CCmdLineProcessor processor;
  EXPECT_TRUE(processor.Run(L"/feedbackdest file dir.log"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Cannot write feedback to file");
}

// The feedback file never replaces a file the pass reads, under whatever name: the template
// of a run, before or after the run, or a command file. The feedback goes to a box instead.
TEST_F(CmdLineProcessorTest, FeedbackFileThatIsAnInputIsNotWritten) {
  // shown is null for the row in which the feedback was flushed to a box before the file was
  // named, so nothing is left to refuse. Link.txt is a hard link to t.txt, and .\T.TXT differs in
  // spelling, so the names alone do not settle whether two files are the same.
  struct Case {
    const wchar_t* arguments;
    const wchar_t* feedback;  // the name the message gives
    const wchar_t* input;
    const wchar_t* shown;  // the feedback after the message
  } cases[] = {
      {L"/feedbackdest file t.txt /in t.txt /out o.txt /go", L"t.txt", L"t.txt",
       L"Processed \"t.txt\" to \"o.txt\"."},
      {L"/in t.txt /out o.txt /go /feedbackdest file link.txt", L"link.txt", L"t.txt", nullptr},
      {L"/feedbackdest file .\\T.TXT /in t.txt /out o.txt /go /x", L".\\T.TXT", L"t.txt",
       L"Processed \"t.txt\" to \"o.txt\".\r\nUnknown switch \"/x\" given"},
      {L"/feedbackdest file cmd.txt /commandfile cmd.txt", L"cmd.txt", L"cmd.txt",
       L"Processed \"t.txt\" to \"o.txt\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.arguments, c.arguments + wcslen(c.arguments)));
    WriteBytes(L"t.txt", "template");
    WriteBytes(L"cmd.txt", "/in t.txt /out o.txt /go");
    // The link has to go before it can be made again, since CreateHardLinkW fails when the name
    // exists. Deleting it removes just that name and not the content of t.txt.
    DeleteFileW(PathOf(L"link.txt").c_str());
    ASSERT_TRUE(CreateHardLinkW(PathOf(L"link.txt").c_str(), PathOf(L"t.txt").c_str(), nullptr));
    Boxes().clear();
    CCmdLineProcessor processor;
    // Unlike a file that cannot be written, a refused feedback file makes Run return false. A
    // non-null shown therefore means an expected failure, even where each switch succeeded.
    EXPECT_EQ(processor.Run(c.arguments), !c.shown);  // nothing refused: nothing failed
    EXPECT_EQ(ReadBytes(L"t.txt"), "template");
    EXPECT_EQ(ReadBytes(L"cmd.txt"), "/in t.txt /out o.txt /go");
    // The run itself is not affected by the refusal: its output is written as usual.
    EXPECT_EQ(ReadBytes(L"o.txt"), "template");
    if (!c.shown) {
      // Flushed by the switch before it, the run's feedback went to a box of its own.
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Done processing");
      continue;  // and nothing came after it to refuse
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, L"Quorvel - Cannot write feedback to file");
    EXPECT_EQ(Boxes()[0].text, std::wstring(L"Feedback file \"") + c.feedback +
                                   L"\" is the same file as input file \"" + c.input +
                                   L"\": the feedback is shown here instead\r\n\r\n" + c.shown);
    EXPECT_EQ(Boxes()[0].type, 0x30u);
  }
}

TEST_F(CmdLineProcessorTest, FeedbackModesDecideWhatIsShown) {
  WriteBytes(L"a.txt", "one");
  // text and error matter only in rows that expect a box. 40085 is added at the end of the pass,
  // so the mode in force then decides: it shows after "none" followed by "all", but not after
  // "none" alone.
  struct Case {
    const wchar_t* arguments;
    bool result;
    size_t boxes;
    std::wstring text;
    bool error;
  } cases[] = {
      // Success messages are not recorded, and 40085 is not added because one was added.
      {L"/feedbackmode error /in a.txt /out b.txt /go", true, 0, L"", false},
      {L"/feedbackmode error /in a.txt /out b.txt /go /x", false, 1, L"Unknown switch \"/x\" given",
       true},
      {L"/Feedbackmode NONE /x", false, 0, L"", false},
      {L"/feedbackmode none", true, 0, L"", false},  // 40085 unrecorded
      {L"/feedbackmode none /feedbackmode all", true, 1, L"Nothing specified to process", true},
      // An unrecorded error still gives the error caption to what was recorded.
      {L"/in a.txt /out b.txt /go /feedbackmode none /in missing.txt /go", false, 1,
       L"Processed \"a.txt\" to \"b.txt\".", true},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    CCmdLineProcessor processor;
    EXPECT_EQ(processor.Run(c.arguments), c.result) << c.arguments;
    ASSERT_EQ(Boxes().size(), c.boxes) << c.arguments;
    if (c.boxes) ExpectOneBox(c.text, c.error);
  }
}

TEST_F(CmdLineProcessorTest, CommandFileLinesAreBlanks) {
  // All three line ending styles appear. Each acts as a blank, so the values of list continue on
  // the next line and become abc and def. Inside quotes a CR LF pair gives a single blank:
  // "x\r\ny" becomes "x y".
  WriteBytes(L"cmd.txt",
             "/set a 1\r\n/set b 2\n/set c 3\r/setsubparams list abc\r\ndef\n\n"
             "/set q \"x\r\ny\"");
  CCmdLineProcessor processor;
  EXPECT_TRUE(processor.Run(L"/commandfile cmd.txt"));
  EXPECT_EQ(Value(processor, L"a"), L"1");
  EXPECT_EQ(Value(processor, L"b"), L"2");
  EXPECT_EQ(Value(processor, L"c"), L"3");
  EXPECT_EQ(ChildValues(processor, L"list"), (std::vector<std::wstring>{L"abc", L"def"}));
  EXPECT_EQ(Value(processor, L"q"), L"x y");
  ExpectOneBox(L"Nothing specified to process", true);
}

TEST_F(CmdLineProcessorTest, EmptyCommandFilesSucceedWithoutAMessage) {
  WriteBytes(L"empty.txt", "");
  WriteBytes(L"blank.txt", " \r\n\t\n\r  ");
  WriteBytes(L"bom.txt", kUtf8Bom);
  for (const wchar_t* name : {L"empty.txt", L"blank.txt", L"bom.txt"}) {
    CCmdLineProcessor processor;
    // Called directly because Run would add the "nothing specified" message itself and hide
    // whether the empty file caused one.
    EXPECT_TRUE(processor.ProcessCommandFile(name)) << name;
    EXPECT_FALSE(processor.HasAnyMessage()) << name;
  }
}

TEST_F(CmdLineProcessorTest, UnreadableCommandFileNamesTheFileAsTyped) {
  // A folder of that name exists but cannot be read as a file, so it has to end in the same
  // message as a missing one.
  CreateDirectoryW(PathOf(L"folder").c_str(), nullptr);
  for (const wchar_t* name : {L"missing.txt", L".\\folder"}) {
    Boxes().clear();
    CCmdLineProcessor processor;
    std::wstring arguments = std::wstring(L"/commandfile ") + name + L" /set after 1";
    EXPECT_FALSE(processor.Run(arguments.c_str()));
    ExpectOneBox(std::wstring(L"Error reading command file \"") + name + L"\"", true);
    EXPECT_EQ(Param(processor, L"after"), nullptr);
  }
}

TEST_F(CmdLineProcessorTest, CommandFileEncodings) {
  // Without a byte order mark, this file is readable only while utf16be is given. The switches
  // below therefore set that encoding just before it and return to "auto" afterwards, so that the
  // last file is detected by its mark again.
  WriteBytes(L"be.txt", Utf16(L"/set be \x20AC", true));
  WriteBytes(L"le-bom.txt", "\xFF\xFE" + Utf16(L"/set lebom \x20AC", false));
  WriteBytes(L"utf8-bom.txt", kUtf8Bom + Utf8(L"/set utf8bom \x20AC"));
  const std::wstring letters = AnsiSampleLetters();  // of the ANSI code page
  WriteBytes(L"ansi.txt", SystemAnsiBytes(L"/set ansi " + letters));
  CCmdLineProcessor processor;
  EXPECT_TRUE(
      processor.Run(L"/commandfile le-bom.txt /commandfile utf8-bom.txt "
                    L"/commandfile ansi.txt /commandfileencoding utf16be "
                    L"/commandfile be.txt /commandfileencoding auto "
                    L"/commandfile le-bom.txt"));
  EXPECT_EQ(Value(processor, L"be"), L"\x20AC");
  EXPECT_EQ(Value(processor, L"lebom"), L"\x20AC");
  EXPECT_EQ(Value(processor, L"utf8bom"), L"\x20AC");
  EXPECT_EQ(Value(processor, L"ansi"), letters);

  // A given encoding is not detected: UTF-8 read as UTF-16 is not these items.
  Boxes().clear();
  CCmdLineProcessor given;
  EXPECT_FALSE(given.Run(L"/commandfileencoding utf16le /commandfile utf8-bom.txt"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Value(given, L"utf8bom"), L"(none)");
}

TEST_F(CmdLineProcessorTest, CommandFileFolderIsCurrentWhileItsItemsRun) {
  WriteBytes(L"sub\\in.txt", "inner");
  WriteBytes(L"in.txt", "outer");
  // Names in a command file are relative to the folder of that file. From sub, in.txt is
  // sub\in.txt and deeper\more.txt is sub\deeper\more.txt; there, ..\in.txt leads back to
  // sub\in.txt. Both runs inside therefore read "inner".
  WriteBytes(L"sub\\cmd.txt",
             "/in in.txt /out out.txt /go /commandfile deeper\\more.txt /in in.txt");
  WriteBytes(L"sub\\deeper\\more.txt", "/in ..\\in.txt /out here.txt /go /set done yes");
  const std::wstring before = CurrentFolder();
  CCmdLineProcessor processor;
  EXPECT_TRUE(processor.Run(L"/commandfile sub\\cmd.txt /out top.txt /go"));
  // Both nested folder changes must be undone, or the outer /out top.txt would write to the wrong
  // place.
  EXPECT_EQ(CurrentFolder(), before);
  EXPECT_EQ(ReadBytes(L"sub\\out.txt"), "inner");
  EXPECT_EQ(ReadBytes(L"sub\\deeper\\here.txt"), "inner");
  // The input file is kept as typed, so after the command file it names the outer in.txt.
  EXPECT_EQ(ReadBytes(L"top.txt"), "outer");
  EXPECT_EQ(Value(processor, L"done"), L"yes");
  ExpectOneBox(
      L"Processed \"in.txt\" to \"out.txt\".\r\n"
      L"Processed \"..\\in.txt\" to \"here.txt\".\r\n"
      L"Processed \"in.txt\" to \"top.txt\".",
      false);
}

TEST_F(CmdLineProcessorTest, FailureInACommandFileStopsItAndTheEnclosingPass) {
  WriteBytes(L"inner.txt", "/set a 1 /x /set b 2");
  WriteBytes(L"outer.txt", "/commandfile inner.txt /set c 3");
  const std::wstring before = CurrentFolder();
  CCmdLineProcessor processor;
  // The failure travels up through both files and the outer pass, so b, c and d are never set,
  // while a, set before it, remains. The enclosing levels add no message of their own: one box
  // with the original error is expected. The current folder is restored on this path too.
  EXPECT_FALSE(processor.Run(L"/commandfile outer.txt /set d 4"));
  EXPECT_EQ(CurrentFolder(), before);
  EXPECT_EQ(Value(processor, L"a"), L"1");
  for (const wchar_t* name : {L"b", L"c", L"d"}) EXPECT_EQ(Param(processor, name), nullptr) << name;
  ExpectOneBox(L"Unknown switch \"/x\" given", true);
}

TEST_F(CmdLineProcessorTest, CommandFilesNestToAFixedDepth) {
  // c1 names c2 and so on; the last sets a parameter.
  auto writeChain = [this](int files) {
    for (int i = 1; i < files; ++i)
      WriteText(L"c" + std::to_wstring(i) + L".txt",
                L"/commandfile c" + std::to_wstring(i + 1) + L".txt");
    WriteText(L"c" + std::to_wstring(files) + L".txt", L"/set deepest yes");
  };
  writeChain(CCmdLineProcessor::kMaxCommandFileDepth);
  {
    CCmdLineProcessor processor;
    EXPECT_TRUE(processor.Run(L"/commandfile c1.txt"));
    EXPECT_EQ(Value(processor, L"deepest"), L"yes");
  }
  // One file more than the limit: c1.txt to c64.txt are processed and c65.txt is refused. The 64
  // and the name c65.txt are spelled out in the expected text, so a changed limit needs a changed
  // text here.
  writeChain(CCmdLineProcessor::kMaxCommandFileDepth + 1);
  Boxes().clear();
  {
    CCmdLineProcessor processor;
    EXPECT_FALSE(processor.Run(L"/commandfile c1.txt"));
    EXPECT_EQ(Param(processor, L"deepest"), nullptr);
    ExpectOneBox(
        L"Command file \"c65.txt\" not processed: command files nest at most 64 "
        L"levels deep",
        true);
  }
}

TEST_F(CmdLineProcessorTest, SelfNamingCommandFilesEnd) {
  // There is no check for a file naming itself; the depth limit ends the recursion. Each level
  // fails at its /commandfile, so /set after is not reached at any of them.
  WriteBytes(L"self.txt", "/set before 1 /commandfile self.txt /set after 1");
  WriteBytes(L"a.txt", "/commandfile sub\\b.txt");
  WriteBytes(L"sub\\b.txt", "/commandfile ..\\a.txt");
  const std::wstring before = CurrentFolder();
  {
    CCmdLineProcessor processor;
    EXPECT_FALSE(processor.Run(L"/commandfile self.txt"));
    EXPECT_EQ(Value(processor, L"before"), L"1");
    EXPECT_EQ(Param(processor, L"after"), nullptr);
    ExpectOneBox(
        L"Command file \"self.txt\" not processed: command files nest at most 64 "
        L"levels deep",
        true);
  }
  Boxes().clear();
  {
    CCmdLineProcessor processor;
    EXPECT_FALSE(processor.Run(L"/commandfile a.txt"));
    // The files alternate, with a.txt at odd levels and sub\b.txt at even ones. Level 64 is b.txt,
    // and the file it asks for at level 65 is ..\a.txt, which is the name in the message.
    ExpectOneBox(
        L"Command file \"..\\a.txt\" not processed: command files nest at most 64 "
        L"levels deep",
        true);
  }
  EXPECT_EQ(CurrentFolder(), before);
}

TEST_F(CmdLineProcessorTest, CommandFileSettingsStayAfterIt) {
  WriteBytes(L"a.txt", "one");
  WriteBytes(L"settings.txt", "/feedbackdest file fb.log /in a.txt /out b.txt /outencoding utf8");
  CCmdLineProcessor processor;
  // The command file only sets things up; /go comes after it and finds the files, encoding and
  // destination still in place. The byte order mark in b.txt comes from the chosen output
  // encoding, as the input has none.
  EXPECT_TRUE(processor.Run(L"/commandfile settings.txt /go"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(ReadBytes(L"fb.log"), kUtf8Bom + "Processed \"a.txt\" to \"b.txt\".");
  EXPECT_EQ(ReadBytes(L"b.txt"), kUtf8Bom + "one");
}

// The exit code follows the result of the run and not the kind of box shown: 0 for success, even
// with an error caption, and 1 for a failed switch. The boxes are not cleared in between, so the
// three runs leave three.
TEST_F(CmdLineProcessorTest, ExitCodeOfCommandLineMode) {
  EXPECT_EQ(RunCommandLineMode(L"/set a b"), 0);  // 40085 does not change it
  EXPECT_EQ(RunCommandLineMode(L"/x"), 1);
  EXPECT_EQ(RunCommandLineMode(L"\"\""), 0);
  EXPECT_EQ(Boxes().size(), 3u);
}

}  // namespace
