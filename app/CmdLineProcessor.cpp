#include "app/CmdLineProcessor.h"

#include <new>
#include <stdexcept>

#include "app/HTMLHelp.h"
#include "app/ShellCalls.h"
#include "engine/Content.h"
#include "engine/ParamPath.h"
#include "engine/TextFile.h"
#include "engine/TextUtils.h"
#include "foundation/CurDirChanger.h"
#include "foundation/Paths.h"
#include "foundation/TextEncoding.h"

using namespace NQuorvel;

namespace {

// The item `offset` places after current, or null past the end.
const CCmdLineItem* ItemAfter(const CCmdLineItemPos& current, const CCmdLineItemPos& end,
                              ptrdiff_t offset) {
  // The distance to the end counts the current item too: on the last item it is 1, so offset 1
  // gives null.
  return end - current > offset ? &current[offset] : nullptr;
}

}  // namespace

// One switch being carried out: where it stands, the item after it (null at the end) and
// the result being made.
struct CCmdLineProcessor::SwitchCall {
  // The members refer to variables of ProcessSwitch, so a call object must not outlive that
  // function.
  const CCmdLineItemPos& current;
  const CCmdLineItemPos& end;
  const CCmdLineItem* value;
  CCmdLineResult& result;
  const std::wstring& SwitchText() const { return current->GetText(); }
};

CCmdLineProcessor::CCmdLineProcessor()
    : m_InputEncodingType(kEncodingAscii),
      m_InputEncodingGiven(false),
      m_OutputEncodingType(kEncodingAscii),
      m_OutputEncodingGiven(false),
      m_CommandFileEncodingType(kEncodingAscii),
      m_CommandFileEncodingGiven(false),
      m_FeedbackToFile(false),
      m_FeedbackMode(kFeedbackAll),
      m_ErrorsSinceFlush(false),
      m_AnyMessage(false),
      m_CommandFileDepth(0),
      m_FeedbackRefused(false) {}

CCmdLineProcessor::~CCmdLineProcessor() {}

bool CCmdLineProcessor::Run(const wchar_t* arguments) {
  CCmdLine cmdLine;
  cmdLine.SetCommandLine(arguments);
  bool ok = cmdLine.Process(this);
  if (!m_AnyMessage) AddFeedback(CText(40085, L""), true);
  FlushFeedback();
  return ok && !m_FeedbackRefused;
}

void CCmdLineProcessor::NoteInput(const std::wstring& path, const std::wstring& name) {
  CFileIdentity identity;
  if (GetFileIdentity(path, identity)) m_Inputs.emplace(identity, name);
}

void CCmdLineProcessor::AddError(UINT id, std::initializer_list<CText::Fill> fills) {
  CText message(id, L"");
  message.ReplaceMany(fills, false);
  AddFeedback(message, true);
}

void CCmdLineProcessor::Fail(CCmdLineResult& result, UINT id,
                             std::initializer_list<CText::Fill> fills) {
  result.ok = false;
  AddError(id, fills);
}

// Needs the item after the switch, which the table rows of its callers guarantee. An empty error
// from ParseQualifier means the path is usable.
bool CCmdLineProcessor::ParseNamedPath(SwitchCall& call, CParamPath& path) {
  call.result.extraConsumed = 1;
  const std::wstring& name = call.value->GetText();
  if (ParseQualifier(name, SourcePosition(), L"", path).IsNotEmpty()) {
    Fail(call.result, 40087, {{L"[PARAM]", name}, {L"[SWITCH]", call.SwitchText()}});
    return false;
  }
  return true;
}

CParam* CCmdLineProcessor::FindNamedParam(SwitchCall& call) {
  CParamPath path;
  if (!ParseNamedPath(call, path)) return nullptr;
  CParam* param = nullptr;
  m_Context.GetParams().Find(path, param, true);
  return param;
}

// Compared in this order, with only A-Z folded; the first match is carried out. A switch
// with a message number needs the item after it and fails with that message without one.
const CCmdLineProcessor::SwitchRow* CCmdLineProcessor::FindSwitch(const CCmdLineItem& item) {
  // IsSwitchNamed compares the whole text, so "/in" does not catch "/inencoding". A row with a
  // message number lets its handler use call.value without a null check.
  static const SwitchRow kSwitches[] = {
      {L"/?", &CCmdLineProcessor::OnHelp, 0},
      {L"/help", &CCmdLineProcessor::OnHelp, 0},
      {L"/set", &CCmdLineProcessor::OnSet, 40084},
      {L"/setsubparams", &CCmdLineProcessor::OnSetSubParams, 40084},
      {L"/unset", &CCmdLineProcessor::OnUnset, 40084},
      {L"/basepath", &CCmdLineProcessor::OnBasePath, 40065},
      {L"/in", &CCmdLineProcessor::OnIn, 40080},
      {L"/out", &CCmdLineProcessor::OnOut, 40086},
      {L"/commandfile", &CCmdLineProcessor::OnCommandFile, 40068},
      {L"/feedbackdest", &CCmdLineProcessor::OnFeedbackDest, 40077},
      {L"/feedbackmode", &CCmdLineProcessor::OnFeedbackMode, 40079},
      {L"/inencoding", &CCmdLineProcessor::OnInEncoding, 40073},
      {L"/outencoding", &CCmdLineProcessor::OnOutEncoding, 40073},
      {L"/commandfileencoding", &CCmdLineProcessor::OnCommandFileEncoding, 40073},
      {L"/go", &CCmdLineProcessor::OnGo, 0},
  };
  for (const SwitchRow& row : kSwitches)
    if (item.IsSwitchNamed(row.name)) return &row;
  return nullptr;
}

CCmdLineResult CCmdLineProcessor::ProcessSwitch(const CCmdLineItemPos& current,
                                                const CCmdLineItemPos& end) {
  CCmdLineResult result;
  const CCmdLineItem& item = *current;
  const std::wstring& switchText = item.GetText();
  // An item gets here only if no earlier switch consumed it. In "/in a.txt b.txt" the first name
  // belongs to "/in" and b.txt is rejected.
  if (!item.IsSwitch()) {
    Fail(result, 40081, {{L"[OPTION]", switchText}});
    return result;
  }
  const SwitchRow* row = FindSwitch(item);
  if (!row) {
    Fail(result, 40092, {{L"[SWITCH]", switchText}});
    return result;
  }
  SwitchCall call{current, end, ItemAfter(current, end, 1), result};
  // Only the presence of the item is checked here; whether it suits the switch is up to the
  // handler.
  if (row->valueRequired != 0 && !call.value) {
    Fail(result, row->valueRequired, {{L"[SWITCH]", switchText}});
    return result;
  }
  (this->*row->handler)(call);
  return result;
}

void CCmdLineProcessor::OnHelp(SwitchCall&) { ShowHelpTopic(nullptr, 40036); }

// With a name but no value the parameter is still looked up or created, its value is left alone,
// and only the name counts as consumed.
void CCmdLineProcessor::OnSet(SwitchCall& call) {
  CParam* param = FindNamedParam(call);
  if (!param) return;
  // A value is never a switch: such an item is processed as the next switch.
  const CCmdLineItem* value = ItemAfter(call.current, call.end, 2);
  if (value && !value->IsSwitch()) {
    param->SetValue(value->GetText());
    call.result.extraConsumed = 2;
  }
}

void CCmdLineProcessor::OnSetSubParams(SwitchCall& call) {
  CParam* param = FindNamedParam(call);
  if (!param) return;
  // Old children go first, so the values given replace them; a name without values leaves the
  // parameter with no children.
  param->ClearChildren();
  CCmdLineResult& result = call.result;
  // The consumed count also serves as the read position. For "/setsubparams list x y /go" it
  // starts at 1 for the name, becomes 2 after x and 3 after y, and offset 4 finds "/go", which
  // ends the loop and is processed next.
  for (const CCmdLineItem* value = ItemAfter(call.current, call.end, 2);
       value && !value->IsSwitch();
       value = ItemAfter(call.current, call.end, result.extraConsumed + 1)) {
    param->AddChild()->SetValue(value->GetText());
    ++result.extraConsumed;
  }
}

void CCmdLineProcessor::OnUnset(SwitchCall& call) {
  // A name that finds nothing is no error; deleting renumbers the later siblings.
  CParamPath path;
  if (ParseNamedPath(call, path)) m_Context.GetParams().Unset(path);
}

void CCmdLineProcessor::OnBasePath(SwitchCall& call) {
  // File names are stored as typed and resolved when used, so a base path set after "/in" but
  // before "/go" still applies to that input file.
  m_Context.SetBasePath(call.value->GetText());
  call.result.extraConsumed = 1;
}

void CCmdLineProcessor::OnIn(SwitchCall& call) {
  m_InputFile = call.value->GetText();
  call.result.extraConsumed = 1;
}

void CCmdLineProcessor::OnOut(SwitchCall& call) {
  m_OutputFile = call.value->GetText();
  call.result.extraConsumed = 1;
}

void CCmdLineProcessor::OnCommandFile(SwitchCall& call) {
  call.result.extraConsumed = 1;
  // No message is added here, since the reason for a failure has already been reported further
  // down.
  call.result.ok = ProcessCommandFile(call.value->GetText());
}

// The destination changes only when its arguments are complete: an unknown keyword or a missing
// file name fails before anything is flushed or altered.
void CCmdLineProcessor::OnFeedbackDest(SwitchCall& call) {
  const std::wstring& dest = call.value->GetText();
  if (EqualsNoCase(dest, L"screen")) {
    FlushFeedback();
    m_FeedbackToFile = false;
    call.result.extraConsumed = 1;
  } else if (EqualsNoCase(dest, L"file")) {
    const CCmdLineItem* file = ItemAfter(call.current, call.end, 2);
    if (!file) {
      Fail(call.result, 40078, {{L"[SWITCH]", call.SwitchText()}});
      return;
    }
    // What was collected so far goes where feedback went until now.
    FlushFeedback();
    m_FeedbackToFile = true;
    m_FeedbackFile = file->GetText();
    call.result.extraConsumed = 2;
  } else {
    Fail(call.result, 40090, {{L"[DEST]", dest}, {L"[SWITCH]", call.SwitchText()}});
  }
}

void CCmdLineProcessor::OnFeedbackMode(SwitchCall& call) {
  static const struct {
    const wchar_t* keyword;
    int32_t mode;
  } kModes[] = {{L"all", kFeedbackAll}, {L"error", kFeedbackErrors}, {L"none", kFeedbackNone}};
  const std::wstring& keyword = call.value->GetText();
  for (const auto& row : kModes) {
    if (!EqualsNoCase(keyword, row.keyword)) continue;
    // Applies to messages added from now on; those already recorded stay in the text.
    m_FeedbackMode = row.mode;
    call.result.extraConsumed = 1;
    return;
  }
  Fail(call.result, 40091, {{L"[MODE]", keyword}, {L"[SWITCH]", call.SwitchText()}});
}

void CCmdLineProcessor::OnInEncoding(SwitchCall& call) {
  ProcessEncodingSwitch(call, m_InputEncodingType, m_InputEncodingGiven);
}

void CCmdLineProcessor::OnOutEncoding(SwitchCall& call) {
  ProcessEncodingSwitch(call, m_OutputEncodingType, m_OutputEncodingGiven);
}

void CCmdLineProcessor::OnCommandFileEncoding(SwitchCall& call) {
  ProcessEncodingSwitch(call, m_CommandFileEncodingType, m_CommandFileEncodingGiven);
}

// Settings survive a "/go", so one command line can change the files and process several templates
// in turn, all on the same context.
void CCmdLineProcessor::OnGo(SwitchCall& call) { call.result.ok = ProcessFile(); }

// Each caller passes its own pair of fields, so the three encoding switches do not affect one
// another.
void CCmdLineProcessor::ProcessEncodingSwitch(SwitchCall& call, uint32_t& encodingType,
                                              bool& encodingGiven) {
  call.result.extraConsumed = 1;
  const std::wstring& keyword = call.value->GetText();
  if (!ParseEncodingName(keyword, encodingType, encodingGiven))
    Fail(call.result, 40089, {{L"[TYPE]", keyword}, {L"[SWITCH]", call.SwitchText()}});
}

bool CCmdLineProcessor::ProcessFile() {
  if (m_InputFile.empty()) {
    AddFeedback(CText(40082, L""), true);
    return false;
  }
  if (m_OutputFile.empty()) {
    AddFeedback(CText(40083, L""), true);
    return false;
  }
  // Writing the output would destroy the template before anyone saw the result.
  const std::wstring base = m_Context.GetBasePath();
  if (IsSameFile(ResolvePath(m_InputFile, base), ResolvePath(m_OutputFile, base))) {
    AddError(40094, {{L"[OUTFILEPATH]", m_OutputFile}, {L"[INFILEPATH]", m_InputFile}});
    return false;
  }
  NoteInput(ResolvePath(m_InputFile, base), m_InputFile);
  CFileContentSource source(m_InputFile, m_InputEncodingType, m_InputEncodingGiven, false, true);
  CFileContentDest dest(m_OutputFile, m_OutputEncodingType, m_OutputEncodingGiven, true);
  CErrorText error;
  // Memory running out ends this run with its own message, the old output left as it was.
  try {
    error = m_Context.ProcessTemplate(source, dest, true);
  } catch (const std::bad_alloc&) {
    error = OutOfMemoryError();
  } catch (const std::length_error&) {
    error = OutOfMemoryError();
  }
  if (error.IsNotEmpty()) {
    AddFeedback(CText(40074, L"").GetString() + error.GetErrorText(), true);
    return false;
  }
  CText message(40088, L"");
  message.ReplaceMany({{L"[INFILEPATH]", m_InputFile}, {L"[OUTFILEPATH]", m_OutputFile}}, false);
  AddFeedback(message, false);
  return true;
}

CErrorText CCmdLineProcessor::OutOfMemoryError() const {
  CErrorText error;
  CText message(40153, L"");
  message.Replace(L"[FILEPATH]", m_InputFile);
  AppendErrorLine(error, message.GetString());
  return error;
}

bool CCmdLineProcessor::ProcessCommandFile(const std::wstring& fileName) {
  if (m_CommandFileDepth >= kMaxCommandFileDepth) {
    AddError(40093, {{L"[FILEPATH]", fileName},
                     {L"[NUMBER]", std::to_wstring(int(kMaxCommandFileDepth))}});
    return false;
  }
  const std::wstring path = ResolvePath(fileName, m_Context.GetBasePath());
  NoteInput(path, fileName);
  CTextEncoding encoding = m_CommandFileEncodingGiven
                               ? CTextEncoding(m_CommandFileEncodingType, false)
                               : CTextEncoding();
  std::wstring text;
  if (ReadTextFile(path, text, false, encoding, m_CommandFileEncodingGiven).IsNotEmpty()) {
    CText message(40076, L"");
    message.Replace(L"[FILEPATH]", fileName);
    AddFeedback(message, true);
    return false;
  }
  // Line breaks separate items like blanks.
  ReplaceAll(text, L"\r\n", L" ");
  ReplaceAll(text, L"\r", L" ");
  ReplaceAll(text, L"\n", L" ");

  CCurDirChanger folder;
  folder.ChangeToFileDir(path);
  CCmdLine cmdLine;
  cmdLine.SetCommandLine(text);
  ++m_CommandFileDepth;
  bool ok = cmdLine.Process(this);
  --m_CommandFileDepth;
  return ok;
}

void CCmdLineProcessor::AddFeedback(const CText& message, bool isError) {
  AddFeedback(message.GetString(), isError);
}

void CCmdLineProcessor::AddFeedback(const std::wstring& message, bool isError) {
  bool record = isError ? m_FeedbackMode != kFeedbackNone : m_FeedbackMode == kFeedbackAll;
  if (record) {
    if (!m_FeedbackText.empty()) m_FeedbackText += L"\r\n";
    m_FeedbackText += message;
  }
  if (isError) m_ErrorsSinceFlush = true;
  // Set even when the mode suppresses the message, so Run does not add 40085 after a switch has
  // reported something.
  m_AnyMessage = true;
}

void CCmdLineProcessor::FlushFeedback() {
  if (m_FeedbackText.empty()) return;
  if (!m_FeedbackToFile) {
    if (m_ErrorsSinceFlush)
      ShowMessageBox(nullptr, m_FeedbackText.c_str(), CText(40075, L"").GetText(),
                     MB_ICONEXCLAMATION | MB_OK);
    else ShowMessageBox(nullptr, m_FeedbackText.c_str(), CText(40072, L"").GetText(), MB_OK);
  } else {
    // Replaced only after a complete write, so a failure leaves the old file whole.
    const std::wstring path = ResolvePath(m_FeedbackFile, m_Context.GetBasePath());
    CFileIdentity identity;
    auto input = GetFileIdentity(path, identity) ? m_Inputs.find(identity) : m_Inputs.end();
    if (input != m_Inputs.end()) {
      // Writing would destroy a template or command file: the feedback is shown instead.
      m_FeedbackRefused = true;
      CText message(40152, L"");
      message.ReplaceMany({{L"[FILEPATH]", m_FeedbackFile}, {L"[INFILEPATH]", input->second}},
                          false);
      const std::wstring text = message.GetString() + L"\r\n\r\n" + m_FeedbackText;
      ShowMessageBox(nullptr, text.c_str(), CText(40067, L"").GetText(),
                     MB_ICONEXCLAMATION | MB_OK);
      m_FeedbackText.clear();
      m_ErrorsSinceFlush = false;
      return;
    }
    CErrorText error =
        WriteTextFile(path, m_FeedbackText, CTextEncoding(kEncodingUtf8, true), false);
    if (error.IsNotEmpty()) {
      CText message(40066, L"");
      message.Replace(L"[FILEPATH]", m_FeedbackFile);
      ShowMessageBox(nullptr, message.GetText(), CText(40067, L"").GetText(),
                     MB_ICONEXCLAMATION | MB_OK);
    }
  }
  m_FeedbackText.clear();
  m_ErrorsSinceFlush = false;
}
