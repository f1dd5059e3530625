#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dialogs/EscapedException.h"
#include "dialogs/Subclass.h"
#include "tests/dialogs/TestDialog.h"

using namespace dialogs_test;

namespace {

// What a handler throws inside a procedure that the system calls comes out where the
// framework's own frames continue (after the modal loop, out of the message loop), every
// loop in between having ended; WM_QUIT stays posted for the loops further out.
class EscapedException : public ::testing::Test {
protected:
  void TearDown() override {
    EXPECT_FALSE(HasEscapedException());
    DrainMessages();
    while (TakeQuitMessage()) {
    }
  }
  // The text of the exception that the call let through; empty when none came.
  template <typename Call>
  static std::string Escaped(Call call) {
    try {
      call();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(EscapedException, ModalDialogEndsAndCreateThrows) {
  CTestDialog dialog;
  dialog.onInitialize = [](CDialogInitializeEvent& event) {
    PostMessageW(event.hwnd, WM_APP, 0, 0);
  };
  dialog.onMessage = [](CDialogMessageEvent& event) -> bool {
    if (event.msg == WM_APP) throw std::runtime_error("modal");
    return false;
  };
  EXPECT_EQ(Escaped([&]() { dialog.Create(TestParams(IDD_TEST_BASIC, true)); }), "modal");
  EXPECT_FALSE(IsWindow(dialog.initializeWindow));  // the dialog's loop ended and destroyed it
  EXPECT_EQ(dialog.terminateCount, 0);              // once the exception is kept, no handler runs
  int exitCode = 0;
  EXPECT_TRUE(TakeQuitMessage(&exitCode));
  EXPECT_EQ(exitCode, 255);
}

TEST_F(EscapedException, MessageLoopThrowsAndTheWindowStaysForItsOwner) {
  CTestDialog dialog;
  dialog.onMessage = [](CDialogMessageEvent& event) -> bool {
    if (event.msg == WM_APP) throw std::runtime_error("modeless");
    return false;
  };
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  PostMessageW(dialog.GetHwnd(), WM_APP, 0, 0);
  EXPECT_EQ(Escaped([&]() { dialog.RunMessageLoop(); }), "modeless");
  EXPECT_TRUE(dialog.HasWindow());
  EXPECT_TRUE(TakeQuitMessage());
}

// The inner dialog's exception passes the outer dialog's procedure as well.
TEST_F(EscapedException, ModalInsideModelessEndsBothLoops) {
  CTestDialog outer, inner;
  inner.onInitialize = [](CDialogInitializeEvent&) { throw std::runtime_error("inner"); };
  int outerAfterInner = 0;
  outer.onMessage = [&](CDialogMessageEvent& event) -> bool {
    if (event.msg != WM_APP) return false;
    inner.Create(TestParams(IDD_TEST_BASIC, true));
    ++outerAfterInner;
    return true;
  };
  ASSERT_EQ(outer.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  PostMessageW(outer.GetHwnd(), WM_APP, 0, 0);
  EXPECT_EQ(Escaped([&]() { outer.RunMessageLoop(); }), "inner");
  EXPECT_EQ(outerAfterInner, 0);
  EXPECT_FALSE(IsWindow(inner.initializeWindow));
  EXPECT_TRUE(outer.HasWindow());
}

TEST_F(EscapedException, ModelessInitialisationThrowsFromCreate) {
  CTestDialog dialog;
  dialog.onInitialize = [](CDialogInitializeEvent&) { throw std::runtime_error("initialise"); };
  EXPECT_EQ(Escaped([&]() { dialog.Create(TestParams(IDD_TEST_BASIC, false)); }), "initialise");
}

// A second exception before the first is thrown on is dropped: the first is the cause.
TEST_F(EscapedException, FirstOneWins) {
  CTestDialog dialog;
  dialog.onMessage = [](CDialogMessageEvent& event) -> bool {
    if (event.msg == WM_APP + 1) throw std::runtime_error("first");
    if (event.msg != WM_APP) return false;
    SendMessageW(event.hwnd, WM_APP + 1, 0, 0);
    throw std::runtime_error("second");
  };
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  PostMessageW(dialog.GetHwnd(), WM_APP, 0, 0);
  EXPECT_EQ(Escaped([&]() { dialog.RunMessageLoop(); }), "first");
}

class CThrowingHandler : public CSubclassedWindow {
public:
  void OnMessage(CMessage& message) override {
    if (message.msg == WM_APP) throw std::runtime_error("subclass");
    if (message.msg == WM_APP + 1) ++calls;
  }
  int calls = 0;
};

TEST_F(EscapedException, SubclassHandlerThrowsOutOfTheMessageLoop) {
  CTestDialog dialog;
  CThrowingHandler handler;
  ASSERT_EQ(dialog.Create(TestParams(IDD_TEST_BASIC, false)), 0);
  HWND edit = GetDlgItem(dialog.GetHwnd(), IDC_TEST_EDIT);
  ASSERT_TRUE(handler.Subclass(edit));
  PostMessageW(edit, WM_APP, 0, 0);
  EXPECT_EQ(Escaped([&]() { dialog.RunMessageLoop(); }), "subclass");
  SendMessageW(edit, WM_APP + 1, 0, 0);  // the handler serves again once the exception went on
  EXPECT_EQ(handler.calls, 1);
}

}  // namespace
