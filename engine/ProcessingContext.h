// The state of one run of the engine: the parameter tree, the user-function registry, the
// nesting depth of content evaluation and the stack of settings records, one per step.
#pragma once

#include <string>
#include <vector>

#include "engine/ErrorText.h"
#include "engine/Params.h"
#include "engine/ProcessingSettings.h"
#include "engine/UserFunctions.h"

namespace NQuorvel {

struct CParsePart;
class CContentSource;
class CContentDest;

class CProcessingContext {
public:
  // Content evaluations that may be in progress at once.
  enum { kMaxDepth = 1000 };

  CProcessingContext();
  ~CProcessingContext();

  CParams& GetParams() { return m_Params; }
  CUserFunctions& GetUserFunctions() { return m_UserFunctions; }
  CProcessingSettings& GetCurrentSettings() { return *m_SettingsStack.back(); }
  int GetDepth() const { return m_Depth; }

  // The nesting test: fails with 40106 at the part's position once kMaxDepth evaluations
  // are in progress; each success must be matched by LeaveFunction.
  CErrorText EnterFunction(const CParsePart& content) {
    if (m_Depth > kMaxDepth) return DepthError(content);
    ++m_Depth;
    return CErrorText();
  }
  void LeaveFunction() { --m_Depth; }

  void SetBasePath(const std::wstring& path);
  // "_BasePath", else the folder of "_CurrentInFile", else empty; read at each use.
  std::wstring GetBasePath();

  // One processing step: read the source, optionally process the text as a template, write
  // the result. Isolated steps take back every change of parameters and user functions.
  CErrorText Process(CContentSource& source, CContentDest& dest, bool process, bool isolate);
  CErrorText ProcessTemplate(CContentSource& source, CContentDest& dest, bool isolate) {
    return Process(source, dest, true, isolate);
  }
  CErrorText CopyContent(CContentSource& source, CContentDest& dest, bool isolate) {
    return Process(source, dest, false, isolate);
  }

  CProcessingContext(const CProcessingContext&) = delete;
  CProcessingContext& operator=(const CProcessingContext&) = delete;

private:
  // Message 40106 at the part's position.
  CErrorText DepthError(const CParsePart& content);
  CErrorText ParseAndEvaluate(std::wstring& text, const CProcessingSettings& settings);

  CParams m_Params;
  CUserFunctions m_UserFunctions;
  int m_Depth;
  CProcessingSettings m_BaseSettings;
  std::vector<CProcessingSettings*> m_SettingsStack;  // not owned; first = the base record
};

}  // namespace NQuorvel
