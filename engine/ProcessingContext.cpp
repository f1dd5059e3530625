#include "engine/ProcessingContext.h"

#include "engine/Content.h"
#include "engine/Evaluator.h"
#include "engine/Parser.h"
#include "engine/TextFile.h"
#include "foundation/CurDirChanger.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"

namespace NQuorvel {

namespace {

const wchar_t* const kBuiltInFiles[3] = {L"_InFile", L"_CurrentFile", L"_OutFile"};

}  // namespace

CProcessingContext::CProcessingContext() : m_Depth(0) {
  // The base record stays at the bottom, so GetCurrentSettings has a valid back() even before the
  // first step.
  m_SettingsStack.push_back(&m_BaseSettings);
}

CProcessingContext::~CProcessingContext() { m_SettingsStack.clear(); }

CErrorText CProcessingContext::DepthError(const CParsePart& content) {
  CErrorText error;
  CText message(40106, L"");
  message.Replace(L"[NUMBER]", long(kMaxDepth));
  FormatError(error, message.GetString(), content.position);
  return error;
}

void CProcessingContext::SetBasePath(const std::wstring& path) {
  m_Params.GetRoot().FindChildByName(L"_BasePath", true)->SetValue(path);
}

std::wstring CProcessingContext::GetBasePath() {
  CParam& root = m_Params.GetRoot();
  std::wstring base = root.GetChildValue(L"_BasePath");
  if (!base.empty()) return base;
  std::wstring current = root.GetChildValue(L"_CurrentInFile");
  if (!current.empty()) return GetFolderOfPath(current);
  return std::wstring();
}

// Replaces text only on success; a parse or evaluation error leaves it as it was read.
CErrorText CProcessingContext::ParseAndEvaluate(std::wstring& text,
                                                const CProcessingSettings& settings) {
  CParser parser;
  CErrorText error = parser.Parse(text, settings.context);
  if (error.IsNotEmpty()) return error;
  std::wstring result;
  error = EvaluateContent(*parser.GetRoot().Get(), *this, result);
  if (!error.IsNotEmpty()) text.swap(result);
  return error;
}

namespace {

// Takes the step's settings record off the stack when the step ends, and puts the nesting
// depth back: also when memory runs out inside it and std::bad_alloc passes through on its way
// to the caller that reports it.
class CStepGuard {
public:
  CStepGuard(std::vector<CProcessingSettings*>& stack, int& depth)
      : m_Stack(stack), m_Size(stack.size()), m_Depth(depth), m_SavedDepth(depth) {}
  ~CStepGuard() {
    m_Stack.resize(m_Size);
    m_Depth = m_SavedDepth;
  }
  CStepGuard(const CStepGuard&) = delete;
  CStepGuard& operator=(const CStepGuard&) = delete;

private:
  std::vector<CProcessingSettings*>& m_Stack;
  size_t m_Size;
  int& m_Depth;
  int m_SavedDepth;
};

}  // namespace

CErrorText CProcessingContext::Process(CContentSource& source, CContentDest& dest, bool process,
                                       bool isolate) {
  CProcessingSettings settings(GetCurrentSettings());
  CStepGuard guard(m_SettingsStack, m_Depth);
  m_SettingsStack.push_back(&settings);
  source.Init(*this, settings);
  dest.Init(*this, settings);

  std::wstring text;
  CErrorText error = source.Read(text);
  if (!error.IsNotEmpty() && process) {
    CCurDirChanger folder;
    if (!settings.currentFilePath.empty())
      folder.ChangeToFileDir(ResolvePath(settings.currentFilePath, GetBasePath()));

    CParam& root = m_Params.GetRoot();
    CParam savedRoot;  // isolated: the whole tree as it was
    CUserFunctions::DefinitionMap savedFunctions;
    std::wstring savedValues[3];
    if (isolate) {
      savedRoot.CopyFrom(root);
      savedFunctions = m_UserFunctions.GetDefinitions();
    } else {
      for (int i = 0; i < 3; ++i) savedValues[i] = root.GetChildValue(kBuiltInFiles[i]);
    }
    root.FindChildByName(kBuiltInFiles[0], true)->SetValue(settings.mainInputPath);
    root.FindChildByName(kBuiltInFiles[1], true)->SetValue(settings.currentFilePath);
    root.FindChildByName(kBuiltInFiles[2], true)->SetValue(settings.mainOutputPath);

    error = ParseAndEvaluate(text, settings);

    if (isolate) {
      root.CopyFrom(savedRoot);
      m_UserFunctions.SetDefinitions(savedFunctions);
    } else {
      for (int i = 0; i < 3; ++i)
        root.FindChildByName(kBuiltInFiles[i], true)->SetValue(savedValues[i]);
    }
  }
  if (!error.IsNotEmpty()) error = dest.Write(text);
  return error;
}

}  // namespace NQuorvel
