/*
 * Drives real dialog windows from creation to their end and checks exit codes, state, message
 * delivery and window appearance. A test sets handlers on a CTestDialog, calls Create and then
 * posts or sends messages. A modal Create returns the exit code once the dialog has ended, so its
 * handlers must be set beforehand and something queued must close it; a modeless Create returns 0
 * with the window open, and its end leaves a quit message in the thread's queue. That queue
 * outlives the dialogs, so the fixture removes leftover quit messages after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/dialogs/TestDialog.h"

using namespace dialogs_test;

namespace {

// Reads at most 255 characters, enough for the captions compared here. The zeroed buffer makes a
// failed read come out as an empty string.
std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

class DialogWindow : public ::testing::Test {
protected:
  void TearDown() override {
    // A test must never leave a quit message for the next one's modal loop.
    while (TakeQuitMessage()) {
    }
  }
};

TEST_F(DialogWindow, ModalEndedByCloseReturnsExitCode) {
  struct Case {
    int terminateExitCode;
    bool fromTimer;
  } cases[] = {{0, false}, {7, false}, {3, true}};
  for (const Case& c : cases) {
    CTestDialog dialog;
    dialog.terminateExitCode = c.terminateExitCode;
    // Create does not return before the dialog has ended, so whatever closes it must be set going
    // here: a posted WM_APP or a timer of 10 ms.
    dialog.onInitialize = [&](CDialogInitializeEvent& event) {
      if (c.fromTimer) SetTimer(event.hwnd, 1, 10, nullptr);
      else PostMessageW(event.hwnd, WM_APP, 0, 0);
    };
    dialog.onMessage = [&](CDialogMessageEvent& event) {
      if (event.msg == WM_APP || (event.msg == WM_TIMER && event.wParam == 1)) {
        // Stops the timer so that it cannot fire again while the dialog goes down. In the rounds
        // with a posted message there is no timer 1 and the call merely fails.
        KillTimer(event.hwnd, 1);
        dialog.Close();
        return true;
      }
      return false;
    };
    EXPECT_EQ(dialog.GetState(), CDialogWindow::kStateNew);
    int result = dialog.Create(TestParams(IDD_TEST_BASIC, true));
    EXPECT_FALSE(dialog.timedOut);
    // The same number must come out twice, as the return value of Create and from GetExitCode,
    // with 0 as valid an exit code as 7.
    EXPECT_EQ(result, c.terminateExitCode);
    EXPECT_EQ(dialog.GetExitCode(), c.terminateExitCode);
    EXPECT_EQ(dialog.GetState(), CDialogWindow::kStateEnded);
    EXPECT_EQ(dialog.terminateCount, 1);
    EXPECT_EQ(dialog.initializeCount, 1);
    EXPECT_FALSE(IsWindow(dialog.GetHwnd()));
  }
}

TEST_F(DialogWindow, CloseTwiceFiresTerminateOnce) {
  CTestDialog dialog;
  dialog.onInitialize = [](CDialogInitializeEvent& event) {
    PostMessageW(event.hwnd, WM_APP, 0, 0);
  };
  dialog.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg != WM_APP) return false;
    dialog.Close();
    // The first call has already fired the terminate event, so this one must find the dialog
    // closing and do nothing.
    dialog.Close();
    return true;
  };
  dialog.Create(TestParams(IDD_TEST_BASIC, true));
  EXPECT_FALSE(dialog.timedOut);
  EXPECT_EQ(dialog.terminateCount, 1);  // the WM_DESTROY that followed fired nothing more
  EXPECT_TRUE(dialog.Saw(WM_DESTROY));
  // Closing a dialog that has ended is allowed and fires nothing, even though its window is gone.
  dialog.Close();
  EXPECT_EQ(dialog.terminateCount, 1);
}

TEST_F(DialogWindow, DialogEndedFromOutsideFiresTerminateAtDestroy) {
  CTestDialog dialog;
  dialog.onInitialize = [&](CDialogInitializeEvent& event) {
    PostMessageW(event.hwnd, WM_APP, 0, 0);
  };
  dialog.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg != WM_APP) return false;
    // EndDialog just marks the dialog as ending; the modal loop destroys the window after this
    // handler has returned. WM_DESTROY is then the first the dialog hears of its end.
    EndDialog(event.hwnd, 9);  // not through Close
    return true;
  };
  int result = dialog.Create(TestParams(IDD_TEST_BASIC, true));
  // 9 is the value handed to EndDialog; the test sets no exit code of its own on the dialog.
  EXPECT_EQ(result, 9);
  EXPECT_EQ(dialog.terminateCount, 1);  // fired by WM_DESTROY
  EXPECT_EQ(dialog.GetState(), CDialogWindow::kStateEnded);
}

TEST_F(DialogWindow, CloseFromTerminateHandlerFiresOnce) {
  CTestDialog dialog;
  dialog.terminateExitCode = 8;
  // Calls Close from inside the event that Close fires. Unless the dialog counts as closing before
  // the event goes out, the two would call each other without end.
  dialog.onTerminate = [&](CDialogTerminateEvent&) { dialog.Close(); };
  dialog.onInitialize = [&](CDialogInitializeEvent& event) {
    PostMessageW(event.hwnd, WM_APP, 0, 0);
  };
  dialog.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg != WM_APP) return false;
    dialog.Close();
    return true;
  };
  EXPECT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, true)), 8);
  EXPECT_FALSE(dialog.timedOut);
  EXPECT_EQ(dialog.terminateCount, 1);
  EXPECT_EQ(dialog.GetExitCode(), 8);
}

TEST_F(DialogWindow, ModelessWindowDestroyedPostsQuitWithExitCode) {
  CTestDialog dialog;
  dialog.terminateExitCode = 5;
  // For a modeless dialog 0 means success and -1 failure; it is no exit code, which comes later
  // through GetExitCode and the quit message.
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  HWND window = dialog.GetHwnd();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(dialog.IsRunning());
  EXPECT_TRUE(dialog.HasWindow());
  DestroyWindow(window);  // not through Close: WM_DESTROY fires the terminate event
  // DestroyWindow sends WM_DESTROY before it returns, so the outcome can be checked here without
  // running a message loop.
  EXPECT_EQ(dialog.terminateCount, 1);
  EXPECT_EQ(dialog.GetState(), CDialogWindow::kStateEnded);
  EXPECT_EQ(dialog.GetExitCode(), 5);
  // Starting from -1 shows that the 5 really came out of the quit message.
  int code = -1;
  EXPECT_TRUE(TakeQuitMessage(&code));
  EXPECT_EQ(code, 5);
  dialog.Close();  // ended already: nothing
  EXPECT_EQ(dialog.terminateCount, 1);
}

TEST_F(DialogWindow, RunMessageLoopEndsWhenModelessDialogCloses) {
  CTestDialog dialog;
  dialog.terminateExitCode = 4;
  dialog.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg != WM_APP) return false;
    dialog.Close();
    return true;
  };
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  // Posted, not sent: a sent message would close the dialog before RunMessageLoop started, while a
  // posted one waits in the queue for the loop.
  PostMessageW(dialog.GetHwnd(), WM_APP, 0, 0);
  dialog.RunMessageLoop();  // the posted message closes the dialog, which posts WM_QUIT
  EXPECT_TRUE(dialog.Saw(WM_APP));
  EXPECT_EQ(dialog.GetState(), CDialogWindow::kStateEnded);
  EXPECT_EQ(dialog.GetExitCode(), 4);
  EXPECT_EQ(dialog.terminateCount, 1);
  EXPECT_FALSE(IsWindow(dialog.GetHwnd()));
}

TEST_F(DialogWindow, PumpMessagePeekReportsQuit) {
  CTestDialog dialog;
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  // Takes away what creation left in the queue, so that the next peek finds nothing.
  DrainMessages();
  EXPECT_FALSE(dialog.PumpMessage(true));  // nothing waiting
  PostMessageW(dialog.GetHwnd(), WM_APP + 1, 0, 0);
  // False covers both an empty queue and an ordinary message that was dispatched; Saw tells the
  // two apart.
  EXPECT_FALSE(dialog.PumpMessage(true));
  EXPECT_TRUE(dialog.Saw(WM_APP + 1));
  PostQuitMessage(0);
  // True is the sign for the caller to leave its loop, since WM_QUIT was taken from the queue.
  EXPECT_TRUE(dialog.PumpMessage(true));
  dialog.Close();
  TakeQuitMessage();
}

TEST_F(DialogWindow, DestroyingRunningModelessFiresNoTerminate) {
  int terminated = 0;
  CTestDialog* dialog = new CTestDialog;
  // The count is kept in a local of the test, because the dialog's own counter is gone once the
  // dialog is deleted.
  dialog->terminateCounter = &terminated;
  dialog->terminateExitCode = 6;
  ASSERT_EQ(dialog->Create(TestParams(IDD_TEST_BASIC, false)), 0);
  HWND window = dialog->GetHwnd();
  delete dialog;
  EXPECT_EQ(terminated, 0);
  EXPECT_FALSE(IsWindow(window));
  int code = -1;
  EXPECT_TRUE(TakeQuitMessage(&code));
  // The quit code is 0 and not 6: without a terminate event no handler had the chance to set the
  // exit code. The quit message is still posted, so a loop waiting for the dialog ends.
  EXPECT_EQ(code, 0);
}

TEST_F(DialogWindow, TemplateAndClassComeFromFallbackModule) {
  // A module without the template: the program's own serves as fallback.
  HMODULE lacking = GetModuleHandleW(L"kernel32.dll");
  ASSERT_TRUE(lacking != nullptr);
  // Makes sure that the template cannot come from this module, so a successful Create below proves
  // that the fallback was used.
  ASSERT_TRUE(FindResourceW(lacking, MAKEINTRESOURCEW(IDD_TEST_CLASS), RT_DIALOG) == nullptr);
  for (int round = 0; round < 2; ++round) {  // the second Create registers the name again
    CTestDialog dialog;
    CDialogWindowParams params = TestParams(IDD_TEST_CLASS, false);
    params.module = lacking;
    params.className = L"" TEST_CLASS_NAME;
    ASSERT_EQ(dialog.Create(params), 0);
    wchar_t className[64] = {};
    GetClassNameW(dialog.GetHwnd(), className, 64);
    EXPECT_STREQ(className, L"" TEST_CLASS_NAME);
    WNDCLASSW info;
    // Asks under the program's own module handle, not under the one given in params.
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), L"" TEST_CLASS_NAME, &info));
    EXPECT_EQ(WindowText(dialog.GetHwnd()), L"Class dialog");
    dialog.Close();
    // Closing a modeless dialog posts a quit message; it is taken off here so that the second
    // round starts with a clear queue.
    TakeQuitMessage();
  }
}

TEST_F(DialogWindow, MissingTemplateFails) {
  CTestDialog modeless;
  // No window comes into being for an id without a template: both modes return -1 and the
  // initialize event is not fired. For a modal dialog this -1 comes back in the place of an exit
  // code.
  EXPECT_EQ(modeless.Create(TestParams(4999, false)), -1);
  EXPECT_EQ(modeless.initializeCount, 0);
  CTestDialog modal;
  EXPECT_EQ(modal.Create(TestParams(4999, true)), -1);
  EXPECT_EQ(modal.initializeCount, 0);
}

TEST_F(DialogWindow, UnhandledCommandReachesMessageSlots) {
  CTestDialog dialog;
  LRESULT presetSeen = -1;
  // Writes 42 for every command but claims just the button's. The edit control's command therefore
  // goes on to the message slots, and takes the value already written along with it.
  dialog.onCommand = [](CDialogCommandEvent& event) {
    event.msgResult = 42;
    return event.id == IDC_TEST_BUTTON;  // only the button is handled
  };
  dialog.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg == WM_COMMAND) presetSeen = event.msgResult;
    return false;
  };
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  HWND edit = GetDlgItem(dialog.GetHwnd(), IDC_TEST_EDIT);
  // Creating the dialog may have recorded messages too; clearing the list makes Saw speak of the
  // next command alone.
  dialog.messages.clear();
  SendMessageW(dialog.GetHwnd(), WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT, EN_CHANGE),
               reinterpret_cast<LPARAM>(edit));
  EXPECT_TRUE(dialog.Saw(WM_COMMAND));
  EXPECT_EQ(presetSeen, 42);

  dialog.messages.clear();
  HWND button = GetDlgItem(dialog.GetHwnd(), IDC_TEST_BUTTON);
  SendMessageW(dialog.GetHwnd(), WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  // A command that its handler claimed ends there and is not offered to the message slots.
  EXPECT_FALSE(dialog.Saw(WM_COMMAND));
  ASSERT_FALSE(dialog.commands.empty());
  EXPECT_EQ(dialog.commands.back(), IDC_TEST_BUTTON);
  dialog.Close();
}

TEST_F(DialogWindow, InitDialogReturnsTrueWithoutMessageSignal) {
  CTestDialog dialog;
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  EXPECT_EQ(dialog.initializeCount, 1);
  EXPECT_EQ(dialog.initializeWindow, dialog.GetHwnd());
  EXPECT_FALSE(dialog.Saw(WM_INITDIALOG));
  // Repeats WM_INITDIALOG by a direct call, with the dialog's address in lParam. The initialize
  // event fires a second time, so the count goes from 1 to 2, while the message slots still see
  // nothing. TRUE lets the system set the default focus.
  EXPECT_EQ(CDialogWindow::DialogProc(dialog.GetHwnd(), WM_INITDIALOG, 0,
                                      reinterpret_cast<LPARAM>(&dialog)),
            TRUE);
  EXPECT_FALSE(dialog.Saw(WM_INITDIALOG));
  EXPECT_EQ(dialog.initializeCount, 2);
  dialog.Close();
}

TEST_F(DialogWindow, ReturnValuesOfTheDialogProcedure) {
  CTestDialog dialog;
  dialog.onMessage = [](CDialogMessageEvent& event) {
    if (event.msg == WM_QUERYENDSESSION) {
      event.msgResult = 0x1234;
      return true;
    }
    if (event.msg == WM_APP) {
      event.msgResult = 55;
      return true;
    }
    return false;
  };
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  HWND window = dialog.GetHwnd();
  // Calling the procedure directly shows its raw return value. WM_QUERYENDSESSION gets msgResult
  // itself back, 0x1234; WM_APP gets TRUE, with 55 stored in DWLP_MSGRESULT; a message that no
  // handler claims gets FALSE, which leaves it to the dialog manager.
  EXPECT_EQ(CDialogWindow::DialogProc(window, WM_QUERYENDSESSION, 0, 0), 0x1234);
  EXPECT_EQ(CDialogWindow::DialogProc(window, WM_APP, 0, 0), TRUE);
  EXPECT_EQ(GetWindowLongPtrW(window, DWLP_MSGRESULT), 55);
  EXPECT_EQ(CDialogWindow::DialogProc(window, WM_APP + 2, 0, 0), FALSE);
  // Through the window: the dialog manager answers with the stored message result.
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 55);
  // A window that is not a registered dialog is left alone.
  EXPECT_EQ(CDialogWindow::DialogProc(GetDesktopWindow(), WM_APP, 0, 0), FALSE);
  dialog.Close();
}

TEST_F(DialogWindow, TitleReplacesCaptionUnlessEmpty) {
  struct Case {
    const wchar_t* title;
    const wchar_t* caption;
  } cases[] = {{L"", L"Basic dialog"}, {L"Quorvel - Other title", L"Quorvel - Other title"}};
  for (const Case& c : cases) {
    CTestDialog dialog;
    CDialogWindowParams params = TestParams(IDD_TEST_BASIC, false);
    params.title = c.title;
    ASSERT_EQ(dialog.Create(params), 0);
    EXPECT_EQ(WindowText(dialog.GetHwnd()), c.caption);
    // The quit messages of both rounds may wait for TearDown: these dialogs are modeless, and no
    // loop runs in between that they could end.
    dialog.Close();
  }
}

TEST_F(DialogWindow, ShowModeAndParentDefaults) {
  struct Case {
    int showMode;
    bool visible;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    CTestDialog dialog;
    CDialogWindowParams params = TestParams(IDD_TEST_BASIC, false);
    params.showMode = c.showMode;
    // GetParams reports the parent actually used: a handle that names no window is replaced by the
    // desktop window.
    params.parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0));  // not a window
    ASSERT_EQ(dialog.Create(params), 0);
    EXPECT_EQ(IsWindowVisible(dialog.GetHwnd()) != FALSE, c.visible) << c.showMode;
    EXPECT_EQ(dialog.GetParams().parent, GetDesktopWindow());
    EXPECT_EQ(dialog.GetModule(), GetModuleHandleW(nullptr));
    EXPECT_EQ(dialog.GetModule(true), GetModuleHandleW(nullptr));
    dialog.Close();
  }
}

TEST_F(DialogWindow, ModalAcceleratorsWorkThroughTheMessageFilter) {
  // The table is missing from the module and found in the fallback.
  CTestDialog dialog;
  CDialogWindowParams params = TestParams(IDD_TEST_BASIC, true);
  params.acceleratorId = IDA_TEST;
  params.module = GetModuleHandleW(L"kernel32.dll");
  dialog.onInitialize = [](CDialogInitializeEvent& event) {
    // The key must be posted, because accelerators are translated from messages that a loop takes
    // out of the queue; one sent straight to the edit control would pass them by. It goes to a
    // control, not the dialog, as a real key press would.
    PostMessageW(GetDlgItem(event.hwnd, IDC_TEST_EDIT), WM_KEYDOWN, VK_F5, 1);
  };
  dialog.onCommand = [&](CDialogCommandEvent& event) {
    if (event.id != IDM_TEST_ACCEL) return false;
    // Using the command's id as exit code lets the result of Create prove that the accelerator
    // arrived as this command.
    dialog.terminateExitCode = IDM_TEST_ACCEL;
    dialog.Close();
    return true;
  };
  // The template is taken from the fallback module as well.
  EXPECT_EQ(dialog.Create(params), IDM_TEST_ACCEL);
  EXPECT_FALSE(dialog.timedOut);

  // Without accelerators the key does nothing; the dialog ends from a posted message.
  CTestDialog plain;
  plain.onInitialize = [](CDialogInitializeEvent& event) {
    PostMessageW(GetDlgItem(event.hwnd, IDC_TEST_EDIT), WM_KEYDOWN, VK_F5, 1);
    // Posted after the key, so the loop handles the key first and the dialog is still open for any
    // command it might cause.
    PostMessageW(event.hwnd, WM_APP, 0, 0);
  };
  plain.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg != WM_APP) return false;
    plain.Close();
    return true;
  };
  EXPECT_EQ(plain.Create(TestParams(IDD_TEST_BASIC, true)), 0);
  // The edit control may send commands of its own, so just the accelerator's id is ruled out.
  for (WORD id : plain.commands) EXPECT_NE(id, IDM_TEST_ACCEL);
}

TEST_F(DialogWindow, NestedModalDialogsOnOneThread) {
  CTestDialog outer;
  int innerResult = -1;
  outer.onInitialize = [](CDialogInitializeEvent& event) {
    PostMessageW(event.hwnd, WM_APP, 0, 0);
  };
  outer.onMessage = [&](CDialogMessageEvent& event) {
    if (event.msg != WM_APP) return false;
    // The inner dialog lives inside the outer one's handler: its whole modal loop runs within the
    // Create call below, and the outer dialog closes after that has returned.
    CTestDialog inner;
    inner.terminateExitCode = 11;
    inner.onInitialize = [](CDialogInitializeEvent& e) { PostMessageW(e.hwnd, WM_APP, 0, 0); };
    inner.onMessage = [&](CDialogMessageEvent& e) {
      if (e.msg != WM_APP) return false;
      inner.Close();
      return true;
    };
    CDialogWindowParams params = TestParams(IDD_TEST_BASIC, true);
    params.parent = event.hwnd;
    innerResult = inner.Create(params);
    outer.terminateExitCode = 12;
    outer.Close();
    return true;
  };
  // Different codes, 11 and 12, show that each Create returns the code of its own dialog and that
  // the end of the inner loop does not end the outer one.
  EXPECT_EQ(outer.Create(TestParams(IDD_TEST_BASIC, true)), 12);
  EXPECT_EQ(innerResult, 11);
}

TEST_F(DialogWindow, SizeGripHitTest) {
  CTestDialog dialog;
  CDialogWindowParams params = TestParams(IDD_TEST_RESIZABLE, false);
  params.sizeGrip = true;
  ASSERT_EQ(dialog.Create(params), 0);
  HWND window = dialog.GetHwnd();
  // WM_NCHITTEST carries screen coordinates in two 16-bit words; a place near the origin keeps
  // them small and positive.
  SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window, &client);
  POINT corner = {client.right - 2, client.bottom - 2};
  POINT middle = {client.right / 2, client.bottom / 2};
  // Beside the grip's diagonal, inside its square but outside the triangle.
  POINT square = {client.right - GetSystemMetrics(SM_CXSIZE) + 1,
                  client.bottom - GetSystemMetrics(SM_CYSIZE) + 1};
  // With a client area of 300 by 200 and both metrics 20, the points are (298, 198), (150, 100)
  // and (281, 181), the last just inside the top left of the grip's square. They need converting,
  // as the hit test expects screen coordinates.
  ClientToScreen(window, &corner);
  ClientToScreen(window, &middle);
  ClientToScreen(window, &square);
  EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
  // Drops the record of the corner's hit test, so that the check below speaks of the middle alone.
  dialog.messages.clear();
  EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTBOTTOMRIGHT);
  EXPECT_TRUE(dialog.Saw(WM_NCHITTEST));  // off the grip: the message signal has it
  EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(square.x, square.y)), HTBOTTOMRIGHT);
  // UpdateWindow paints at once, but just for a visible window with an invalid area, hence the two
  // calls before it.
  ShowWindow(window, SW_SHOW);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);  // paints the grip; must not fail
  dialog.Close();

  CTestDialog plain;
  ASSERT_EQ(plain.Create(TestParams(IDD_TEST_RESIZABLE, false)), 0);
  GetClientRect(plain.GetHwnd(), &client);
  POINT plainCorner = {client.right - 2, client.bottom - 2};
  ClientToScreen(plain.GetHwnd(), &plainCorner);
  // Asks the procedure directly, because through the window the default hit test of the frame
  // might give an answer of its own. TRUE would mean that the dialog had claimed the corner
  // without a size grip being asked for.
  EXPECT_NE(CDialogWindow::DialogProc(plain.GetHwnd(), WM_NCHITTEST, 0,
                                      MAKELPARAM(plainCorner.x, plainCorner.y)),
            TRUE);
  plain.Close();
}

}  // namespace
