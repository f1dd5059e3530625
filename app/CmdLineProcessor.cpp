#include "app/CmdLineProcessor.h"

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

enum ESwitch {
  SwitchHelp,
  SwitchSet,
  SwitchSetSubParams,
  SwitchUnset,
  SwitchBasePath,
  SwitchIn,
  SwitchOut,
  SwitchCommandFile,
  SwitchFeedbackDest,
  SwitchFeedbackMode,
  SwitchInEncoding,
  SwitchOutEncoding,
  SwitchCommandFileEncoding,
  SwitchGo,
  SwitchUnknown
};

// Compared in this order, with only A-Z folded; the first match is carried out.
const struct {
  const wchar_t* name;
  ESwitch which;
} kSwitches[] = {
    {L"/?", SwitchHelp},
    {L"/help", SwitchHelp},
    {L"/set", SwitchSet},
    {L"/setsubparams", SwitchSetSubParams},
    {L"/unset", SwitchUnset},
    {L"/basepath", SwitchBasePath},
    {L"/in", SwitchIn},
    {L"/out", SwitchOut},
    {L"/commandfile", SwitchCommandFile},
    {L"/feedbackdest", SwitchFeedbackDest},
    {L"/feedbackmode", SwitchFeedbackMode},
    {L"/inencoding", SwitchInEncoding},
    {L"/outencoding", SwitchOutEncoding},
    {L"/commandfileencoding", SwitchCommandFileEncoding},
    {L"/go", SwitchGo},
};

ESwitch FindSwitch(const CCmdLineItem& item) {
  for (const auto& row : kSwitches)
    if (item.IsSwitchNamed(row.name)) return row.which;
  return SwitchUnknown;
}

// The item `offset` places after current, or null past the end.
const CCmdLineItem* ItemAfter(const CCmdLineItemPos& current, const CCmdLineItemPos& end,
                              ptrdiff_t offset) {
  return end - current > offset ? &current[offset] : nullptr;
}

}  // namespace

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
      m_CommandFileDepth(0) {}

CCmdLineProcessor::~CCmdLineProcessor() {}

bool CCmdLineProcessor::Run(const wchar_t* arguments) {
  CCmdLine cmdLine;
  cmdLine.SetCommandLine(arguments);
  bool ok = cmdLine.Process(this);
  if (!m_AnyMessage) AddFeedback(CText(40085, L""), true);
  FlushFeedback();
  return ok;
}

void CCmdLineProcessor::Fail(CCmdLineResult& result, UINT id,
                             std::initializer_list<CText::Fill> fills) {
  result.ok = false;
  CText message(id, L"");
  message.ReplaceMany(fills, false);
  AddFeedback(message, true);
}

CParam* CCmdLineProcessor::FindNamedParam(const CCmdLineItemPos& current,
                                          const CCmdLineItemPos& end, CCmdLineResult& result,
                                          bool create) {
  const std::wstring& switchText = current->GetText();
  const CCmdLineItem* name = ItemAfter(current, end, 1);
  if (!name) {
    Fail(result, 40084, {{L"[SWITCH]", switchText}});
    return nullptr;
  }
  result.extraConsumed = 1;
  CParamPath path;
  if (ParseQualifier(name->GetText(), SourcePosition(), L"", path).IsNotEmpty()) {
    Fail(result, 40087, {{L"[PARAM]", name->GetText()}, {L"[SWITCH]", switchText}});
    return nullptr;
  }
  CParam* param = nullptr;
  m_Context.GetParams().Find(path, param, create);
  return param;
}

CCmdLineResult CCmdLineProcessor::ProcessSwitch(const CCmdLineItemPos& current,
                                                const CCmdLineItemPos& end) {
  CCmdLineResult result;
  const CCmdLineItem& item = *current;
  const std::wstring& switchText = item.GetText();
  if (!item.IsSwitch()) {
    Fail(result, 40081, {{L"[OPTION]", switchText}});
    return result;
  }
  const CCmdLineItem* next = ItemAfter(current, end, 1);
  switch (FindSwitch(item)) {
    case SwitchHelp:
      ShowHelpTopic(NULL, 40036);
      break;

    case SwitchSet: {
      CParam* param = FindNamedParam(current, end, result, true);
      if (!param) break;
      // A value is never a switch: such an item is processed as the next switch.
      const CCmdLineItem* value = ItemAfter(current, end, 2);
      if (value && !value->IsSwitch()) {
        param->SetValue(value->GetText());
        result.extraConsumed = 2;
      }
      break;
    }

    case SwitchSetSubParams: {
      CParam* param = FindNamedParam(current, end, result, true);
      if (!param) break;
      param->ClearChildren();
      for (const CCmdLineItem* value = ItemAfter(current, end, 2); value && !value->IsSwitch();
           value = ItemAfter(current, end, result.extraConsumed + 1)) {
        param->AddChild()->SetValue(value->GetText());
        ++result.extraConsumed;
      }
      break;
    }

    case SwitchUnset: {
      // A name that finds nothing is no error; deleting renumbers the later siblings.
      CParam* param = FindNamedParam(current, end, result, false);
      delete param;
      break;
    }

    case SwitchBasePath:
      if (!next) {
        Fail(result, 40065, {{L"[SWITCH]", switchText}});
        break;
      }
      m_Context.SetBasePath(next->GetText());
      result.extraConsumed = 1;
      break;

    case SwitchIn:
      if (!next) {
        Fail(result, 40080, {{L"[SWITCH]", switchText}});
        break;
      }
      m_InputFile = next->GetText();
      result.extraConsumed = 1;
      break;

    case SwitchOut:
      if (!next) {
        Fail(result, 40086, {{L"[SWITCH]", switchText}});
        break;
      }
      m_OutputFile = next->GetText();
      result.extraConsumed = 1;
      break;

    case SwitchCommandFile:
      if (!next) {
        Fail(result, 40068, {{L"[SWITCH]", switchText}});
        break;
      }
      result.extraConsumed = 1;
      result.ok = ProcessCommandFile(next->GetText());
      break;

    case SwitchFeedbackDest:
      if (!next) {
        Fail(result, 40077, {{L"[SWITCH]", switchText}});
      } else if (EqualsNoCase(next->GetText(), L"screen")) {
        FlushFeedback();
        m_FeedbackToFile = false;
        result.extraConsumed = 1;
      } else if (EqualsNoCase(next->GetText(), L"file")) {
        const CCmdLineItem* file = ItemAfter(current, end, 2);
        if (!file) {
          Fail(result, 40078, {{L"[SWITCH]", switchText}});
          break;
        }
        // What was collected so far goes where feedback went until now.
        FlushFeedback();
        m_FeedbackToFile = true;
        m_FeedbackFile = file->GetText();
        result.extraConsumed = 2;
      } else {
        Fail(result, 40090, {{L"[DEST]", next->GetText()}, {L"[SWITCH]", switchText}});
      }
      break;

    case SwitchFeedbackMode:
      if (!next) {
        Fail(result, 40079, {{L"[SWITCH]", switchText}});
      } else if (EqualsNoCase(next->GetText(), L"all")) {
        m_FeedbackMode = kFeedbackAll;
        result.extraConsumed = 1;
      } else if (EqualsNoCase(next->GetText(), L"error")) {
        m_FeedbackMode = kFeedbackErrors;
        result.extraConsumed = 1;
      } else if (EqualsNoCase(next->GetText(), L"none")) {
        m_FeedbackMode = kFeedbackNone;
        result.extraConsumed = 1;
      } else {
        Fail(result, 40091, {{L"[MODE]", next->GetText()}, {L"[SWITCH]", switchText}});
      }
      break;

    case SwitchInEncoding:
      ProcessEncodingSwitch(current, end, result, m_InputEncodingType, m_InputEncodingGiven);
      break;

    case SwitchOutEncoding:
      ProcessEncodingSwitch(current, end, result, m_OutputEncodingType, m_OutputEncodingGiven);
      break;

    case SwitchCommandFileEncoding:
      ProcessEncodingSwitch(current, end, result, m_CommandFileEncodingType,
                            m_CommandFileEncodingGiven);
      break;

    case SwitchGo:
      result.ok = ProcessFile();
      break;

    case SwitchUnknown:
      Fail(result, 40092, {{L"[SWITCH]", switchText}});
      break;
  }
  return result;
}

void CCmdLineProcessor::ProcessEncodingSwitch(const CCmdLineItemPos& current,
                                              const CCmdLineItemPos& end, CCmdLineResult& result,
                                              uint32_t& encodingType, bool& encodingGiven) {
  const std::wstring& switchText = current->GetText();
  const CCmdLineItem* keyword = ItemAfter(current, end, 1);
  if (!keyword) {
    Fail(result, 40073, {{L"[SWITCH]", switchText}});
    return;
  }
  result.extraConsumed = 1;
  if (!ParseEncodingName(keyword->GetText(), encodingType, encodingGiven))
    Fail(result, 40089, {{L"[TYPE]", keyword->GetText()}, {L"[SWITCH]", switchText}});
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
    CText message(40094, L"");
    message.ReplaceMany({{L"[OUTFILEPATH]", m_OutputFile}, {L"[INFILEPATH]", m_InputFile}}, false);
    AddFeedback(message, true);
    return false;
  }
  CFileContentSource source(m_InputFile, m_InputEncodingType, m_InputEncodingGiven, false, true);
  CFileContentDest dest(m_OutputFile, m_OutputEncodingType, m_OutputEncodingGiven, true);
  CErrorText error = m_Context.ProcessTemplate(source, dest, true);
  if (error.IsNotEmpty()) {
    AddFeedback(CText(40074, L"").GetString() + error.GetErrorText(), true);
    return false;
  }
  CText message(40088, L"");
  message.ReplaceMany({{L"[INFILEPATH]", m_InputFile}, {L"[OUTFILEPATH]", m_OutputFile}}, false);
  AddFeedback(message, false);
  return true;
}

bool CCmdLineProcessor::ProcessCommandFile(const std::wstring& fileName) {
  if (m_CommandFileDepth >= kMaxCommandFileDepth) {
    CText message(40093, L"");
    message.ReplaceMany({{L"[FILEPATH]", fileName},
                         {L"[NUMBER]", std::to_wstring(int(kMaxCommandFileDepth))}},
                        false);
    AddFeedback(message, true);
    return false;
  }
  const std::wstring path = ResolvePath(fileName, m_Context.GetBasePath());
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
  m_AnyMessage = true;
}

void CCmdLineProcessor::FlushFeedback() {
  if (m_FeedbackText.empty()) return;
  if (!m_FeedbackToFile) {
    if (m_ErrorsSinceFlush)
      ShowMessageBox(NULL, m_FeedbackText.c_str(), CText(40075, L"").GetText(),
                     MB_ICONEXCLAMATION | MB_OK);
    else
      ShowMessageBox(NULL, m_FeedbackText.c_str(), CText(40072, L"").GetText(), MB_OK);
  } else {
    // Replaced only after a complete write, so a failure leaves the old file whole.
    const std::wstring path = ResolvePath(m_FeedbackFile, m_Context.GetBasePath());
    CErrorText error = WriteTextFile(path, m_FeedbackText, CTextEncoding(kEncodingUtf8, true), false);
    if (error.IsNotEmpty()) {
      CText message(40066, L"");
      message.Replace(L"[FILEPATH]", m_FeedbackFile);
      ShowMessageBox(NULL, message.GetText(), CText(40067, L"").GetText(),
                     MB_ICONEXCLAMATION | MB_OK);
    }
  }
  m_FeedbackText.clear();
  m_ErrorsSinceFlush = false;
}
