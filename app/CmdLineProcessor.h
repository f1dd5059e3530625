// The command-line processor: carries out the items of a command line and of the command
// files it names, one switch at a time, on one processing context for the whole run, and
// collects what the switches report as feedback shown once at the end (or when the feedback
// destination changes) in one message box or written to a feedback file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "app/CmdLine.h"
#include "engine/ProcessingContext.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"

// Owned by value by its one caller, so the destructor is not virtual and nothing derives.
class CCmdLineProcessor final : public ICmdLineProcessor {
public:
  // Feedback modes: every message, error messages only, nothing.
  enum { kFeedbackAll = 0, kFeedbackErrors = 1, kFeedbackNone = 2 };
  // Command files in progress at once; one more is refused with message 40093, so a file
  // that names itself, directly or through others, ends instead of exhausting the stack.
  enum { kMaxCommandFileDepth = 64 };

  CCmdLineProcessor();
  ~CCmdLineProcessor();

  // Splits the argument text and processes its items, stopping at the first failing one;
  // adds 40085 as an error when nothing at all was reported, then flushes the feedback.
  // True when every item succeeded (40085 does not change that).
  bool Run(const wchar_t* arguments);

  // Carries out the item at current, reading the items after it up to end. The result
  // counts the items consumed; its error text stays empty, failures go to the feedback.
  CCmdLineResult ProcessSwitch(const CCmdLineItemPos& current, const CCmdLineItemPos& end) override;

  // Records the message as the feedback mode allows (errors unless the mode is none, other
  // messages only in mode all); an error marks the feedback as erroneous even unrecorded.
  void AddFeedback(const CText& message, bool isError);
  void AddFeedback(const std::wstring& message, bool isError);
  void AddFeedback(const wchar_t* message, bool isError) {
    AddFeedback(std::wstring(message ? message : L""), isError);
  }
  // Shows the recorded feedback in a box without owner, or writes it to the feedback file as
  // UTF-8 with a byte-order mark (replacing the file; a failed write is shown in a box).
  // A feedback file that is the same file as an input of the pass (a template or a command
  // file) is not written: message 40152 and the feedback are shown in a box instead, and the
  // pass fails. Nothing happens while no message is recorded.
  void FlushFeedback();

  // "/go": the input file processed as a template into the output file, isolated.
  bool ProcessFile();
  // Reads the command file (name as typed) and processes its items with this processor,
  // its folder being the current folder meanwhile. True when read and every item succeeded.
  bool ProcessCommandFile(const std::wstring& fileName);

  NQuorvel::CProcessingContext& GetProcessingContext() { return m_Context; }
  const std::wstring& GetInputFile() const { return m_InputFile; }
  uint32_t GetInputEncodingType() const { return m_InputEncodingType; }
  bool IsInputEncodingGiven() const { return m_InputEncodingGiven; }
  const std::wstring& GetOutputFile() const { return m_OutputFile; }
  uint32_t GetOutputEncodingType() const { return m_OutputEncodingType; }
  bool IsOutputEncodingGiven() const { return m_OutputEncodingGiven; }
  uint32_t GetCommandFileEncodingType() const { return m_CommandFileEncodingType; }
  bool IsCommandFileEncodingGiven() const { return m_CommandFileEncodingGiven; }
  bool IsFeedbackToFile() const { return m_FeedbackToFile; }
  const std::wstring& GetFeedbackFile() const { return m_FeedbackFile; }
  int32_t GetFeedbackMode() const { return m_FeedbackMode; }
  const std::wstring& GetFeedbackText() const { return m_FeedbackText; }
  bool HasErrorsSinceFlush() const { return m_ErrorsSinceFlush; }
  bool HasAnyMessage() const { return m_AnyMessage; }

  CCmdLineProcessor(const CCmdLineProcessor&) = delete;
  CCmdLineProcessor& operator=(const CCmdLineProcessor&) = delete;

private:
  struct SwitchCall;
  typedef void (CCmdLineProcessor::*SwitchHandler)(SwitchCall& call);
  struct SwitchRow {
    const wchar_t* name;
    SwitchHandler handler;
    UINT valueRequired;  // the message when the item after the switch is missing; 0: none needed
  };
  // The row of a switch item, or null for a switch of no known name.
  static const SwitchRow* FindSwitch(const CCmdLineItem& item);

  // One handler per switch; the item after it is there when its row requires it.
  void OnHelp(SwitchCall& call);
  void OnSet(SwitchCall& call);
  void OnSetSubParams(SwitchCall& call);
  void OnUnset(SwitchCall& call);
  void OnBasePath(SwitchCall& call);
  void OnIn(SwitchCall& call);
  void OnOut(SwitchCall& call);
  void OnCommandFile(SwitchCall& call);
  void OnFeedbackDest(SwitchCall& call);
  void OnFeedbackMode(SwitchCall& call);
  void OnInEncoding(SwitchCall& call);
  void OnOutEncoding(SwitchCall& call);
  void OnCommandFileEncoding(SwitchCall& call);
  void OnGo(SwitchCall& call);
  // An encoding switch: the item after it is an encoding keyword for the type and given flag.
  void ProcessEncodingSwitch(SwitchCall& call, uint32_t& encodingType, bool& encodingGiven);

  // Adds the message as an error, every placeholder filled at all its occurrences in one scan.
  void AddError(UINT id, std::initializer_list<CText::Fill> fills);
  // Fails the result and adds the message as an error (AddError).
  void Fail(CCmdLineResult& result, UINT id, std::initializer_list<CText::Fill> fills);
  // "/set" and "/setsubparams": the parameter of the name item (the one after the switch),
  // created when missing; null after a failure (reported).
  NQuorvel::CParam* FindNamedParam(SwitchCall& call);
  // The qualifier of the name item; false after reporting an invalid one.
  bool ParseNamedPath(SwitchCall& call, NQuorvel::CParamPath& path);
  // Message 40153 for the input file, as an error text.
  NQuorvel::CErrorText OutOfMemoryError() const;
  // Notes a file the pass reads (resolved path, name as typed), so that no feedback
  // replaces it.
  void NoteInput(const std::wstring& path, const std::wstring& name);

  NQuorvel::CProcessingContext m_Context;
  std::wstring m_InputFile;  // as typed; resolved when used
  uint32_t m_InputEncodingType;
  bool m_InputEncodingGiven;
  std::wstring m_OutputFile;  // as typed
  uint32_t m_OutputEncodingType;
  bool m_OutputEncodingGiven;
  uint32_t m_CommandFileEncodingType;
  bool m_CommandFileEncodingGiven;
  bool m_FeedbackToFile;
  std::wstring m_FeedbackFile;  // as typed
  int32_t m_FeedbackMode;
  std::wstring m_FeedbackText;  // recorded messages joined by CR LF
  bool m_ErrorsSinceFlush;
  bool m_AnyMessage;           // some message was added during the run, recorded or not
  int32_t m_CommandFileDepth;  // command files in progress
  std::map<CFileIdentity, std::wstring> m_Inputs;  // files read by the pass, names as typed
  bool m_FeedbackRefused;                          // a feedback file was an input
};
