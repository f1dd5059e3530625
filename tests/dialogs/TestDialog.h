// A dialog built like the application's dialogs (four slots connected to its own signals)
// whose handlers the tests set. Every modal test dialog also ends itself from a safety
// timer, so no test can leave a dialog waiting.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "dialogs/DialogWindow.h"
#include "tests/dialogs/TestResources.h"
#include "tests/dialogs/MessageQueue.h"

namespace dialogs_test {

// Compared with wParam of WM_TIMER in the message handler, so a test that starts its own timer on
// the dialog needs another id; with this one the first tick would count as a timeout.
const UINT_PTR kSafetyTimer = 0x5AFE;
const UINT kSafetyMilliseconds = 10000;

// The dialog is both source and receiver of the four events. Each OnEvent overload records the
// event first and then calls the test's handler if one is set, so the records are complete even
// without handlers. With no handler, messages and commands return false, while initialize and
// terminate return true in either case.
class CTestDialog : public CDialogWindow,
                    public CSlot<CDialogMessageEvent>,
                    public CSlot<CDialogCommandEvent>,
                    public CSlot<CDialogInitializeEvent>,
                    public CSlot<CDialogTerminateEvent> {
public:
  CTestDialog() {
    CConnector::Connect<CDialogMessageEvent>(*this, *this);
    CConnector::Connect<CDialogCommandEvent>(*this, *this);
    CConnector::Connect<CDialogInitializeEvent>(*this, *this);
    CConnector::Connect<CDialogTerminateEvent>(*this, *this);
  }
  virtual ~CTestDialog() {}

  bool OnEvent(CDialogMessageEvent& event) override {
    messages.push_back(event.msg);
    // The tick is recorded in messages like any other, but onMessage does not see it. A test tells
    // a timeout from a normal end by timedOut.
    if (event.msg == WM_TIMER && event.wParam == kSafetyTimer) {
      timedOut = true;
      Close();
      return true;
    }
    return onMessage ? onMessage(event) : false;
  }
  bool OnEvent(CDialogCommandEvent& event) override {
    commands.push_back(event.id);
    return onCommand ? onCommand(event) : false;
  }
  bool OnEvent(CDialogInitializeEvent& event) override {
    ++initializeCount;
    initializeWindow = event.hwnd;
    // Started before onInitialize runs, so the ten seconds already count while the test's handler
    // works.
    if (GetParams().modal) SetTimer(event.hwnd, kSafetyTimer, kSafetyMilliseconds, nullptr);
    if (onInitialize) onInitialize(event);
    return true;
  }
  bool OnEvent(CDialogTerminateEvent& event) override {
    ++terminateCount;
    // The pointed-to counter belongs to the test and must outlive the dialog.
    if (terminateCounter) ++*terminateCounter;
    // Written before the handler runs, so onTerminate can replace the exit code through the event.
    event.exitCode = terminateExitCode;
    if (onTerminate) onTerminate(event);
    return true;
  }

  bool Saw(UINT msg) const {
    for (size_t i = 0; i < messages.size(); ++i)
      if (messages[i] == msg) return true;
    return false;
  }

  std::function<bool(CDialogMessageEvent&)> onMessage;
  std::function<bool(CDialogCommandEvent&)> onCommand;
  std::function<void(CDialogInitializeEvent&)> onInitialize;
  std::function<void(CDialogTerminateEvent&)> onTerminate;
  int terminateExitCode = 0;
  int* terminateCounter = nullptr;  // counts terminate events beyond the object's life

  std::vector<UINT> messages;
  std::vector<WORD> commands;
  int initializeCount = 0;
  HWND initializeWindow = nullptr;
  int terminateCount = 0;
  bool timedOut = false;
};

inline CDialogWindowParams TestParams(UINT dialogId, bool modal) {
  CDialogWindowParams params;
  params.dialogId = dialogId;
  params.modal = modal;
  params.module = GetModuleHandleW(nullptr);
  params.fallbackModule = GetModuleHandleW(nullptr);
  return params;
}

using message_queue_test::DrainMessages;
using message_queue_test::TakeQuitMessage;

}  // namespace dialogs_test
