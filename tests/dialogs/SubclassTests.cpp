/*
 * Checks the layer that lets several handler objects share one window's messages. The first
 * registration replaces the window procedure; from then on a message is offered to the handlers in
 * address order and reaches the previous procedure unless one of them handles it. Removing the
 * last handler puts the old procedure back. The test window's own procedure counts what arrives,
 * and the handlers log their calls in a shared list, so the tests can see both the order and where
 * a message stopped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "dialogs/Subclass.h"

namespace {

// A plain window whose own procedure counts what reaches it and answers 77 to WM_APP.
std::map<UINT, int> g_Original;
// Addresses of the handlers in the order they were called, over all messages since the fixture's
// set-up.
std::vector<const void*> g_Order;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++g_Original[msg];
  // DefWindowProcW would answer 0, so 77 proves that this procedure ran.
  if (msg == WM_APP) return 77;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t kClassName[] = L"QuorvelSubclassTest";

class CHandler : public CSubclassedWindow {
public:
  void OnMessage(CMessage& message) override {
    // Windows sends messages of its own to the window; only the two test messages may enter the
    // counts and the order list.
    if (message.msg != WM_APP && message.msg != WM_APP + 1) return;
    g_Order.push_back(this);
    ++calls;
    if (onMessage) onMessage(message);
  }
  int calls = 0;
  std::function<void(CMessage&)> onMessage;
};

class Subclass : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    // A second registration fails because the class is still there, so the result is ignored. A
    // real failure shows in the window creation just below.
    RegisterClassW(&wc);  // may exist from an earlier test
    window = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window != nullptr);
    // Cleared after creation, since creating the window already sent messages through the counting
    // procedure.
    g_Original.clear();
    g_Order.clear();
  }
  void TearDown() override { DestroyWindow(window); }
  WNDPROC Procedure() const {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  }
  HWND window = nullptr;
};

TEST_F(Subclass, LowerAddressSeesMessageFirstAndHandlingStopsIt) {
  CHandler handlers[2];
  // The higher address registers first, so order of registration cannot explain the result.
  // Elements of an array have a known address order, unlike separate locals.
  ASSERT_TRUE(handlers[1].Subclass(window));
  ASSERT_TRUE(handlers[0].Subclass(window));
  handlers[0].onMessage = [](CMessage& message) {
    if (message.msg != WM_APP) return;
    message.handled = true;
    message.result = 5;
  };
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 5);
  EXPECT_EQ(handlers[0].calls, 1);
  EXPECT_EQ(handlers[1].calls, 0);
  EXPECT_EQ(g_Original[WM_APP], 0);

  // Unhandled: every handler in address order, then the window's own procedure.
  EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
  // One entry comes from the handled WM_APP, which only the first handler saw, and two come from
  // this message; hence the indexes 1 and 2 below.
  ASSERT_EQ(g_Order.size(), 3u);
  EXPECT_EQ(g_Order[1], &handlers[0]);
  EXPECT_EQ(g_Order[2], &handlers[1]);
  EXPECT_EQ(g_Original[WM_APP + 1], 1);
}

TEST_F(Subclass, PreviousProcedureRunsOnceWhateverCallsDefault) {
  CHandler handler;
  ASSERT_TRUE(handler.Subclass(window));
  LRESULT seen[2] = {0, 0};
  handler.onMessage = [&](CMessage& message) {
    seen[0] = message.CallDefault();
    seen[1] = message.CallDefault();
  };
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 77);
  EXPECT_EQ(seen[0], 77);
  // The second call gets the remembered answer of the first. The handler leaves the message
  // unhandled, yet the default does not run again afterwards, so the count stays at 1.
  EXPECT_EQ(seen[1], 77);
  EXPECT_EQ(g_Original[WM_APP], 1);

  // A handler may let the default run first and still decide the answer.
  handler.onMessage = [](CMessage& message) {
    message.result = message.CallDefault() + 1;
    message.handled = true;
  };
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 78);
  EXPECT_EQ(g_Original[WM_APP], 2);
}

TEST_F(Subclass, LastRemovalRestoresThePreviousProcedure) {
  WNDPROC original = Procedure();
  CHandler first, second;
  ASSERT_TRUE(first.Subclass(window));
  ASSERT_TRUE(second.Subclass(window));
  EXPECT_TRUE(first.Subclass(window));  // held once
  EXPECT_EQ(Procedure(), &CSubclassController::WindowProc);
  EXPECT_TRUE(first.Unsubclass(window));
  // The repeated registration above did not count twice, so a single removal is enough and the
  // next one finds nothing.
  EXPECT_FALSE(first.Unsubclass(window));
  EXPECT_EQ(Procedure(), &CSubclassController::WindowProc);
  EXPECT_TRUE(CSubclassController::IsSubclassed(window));
  SendMessageW(window, WM_APP, 0, 0);
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
  EXPECT_TRUE(second.Unsubclass(window));
  EXPECT_EQ(Procedure(), original);
  EXPECT_FALSE(CSubclassController::IsSubclassed(window));
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 77);
}

TEST_F(Subclass, DestroyedHandlerUnregistersEverywhere) {
  WNDPROC original = Procedure();
  HWND other = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  {
    CHandler handler;
    ASSERT_TRUE(handler.Subclass(window));
    ASSERT_TRUE(handler.Subclass(other));
    EXPECT_TRUE(handler.IsSubclassing(other));
  }
  EXPECT_EQ(Procedure(), original);
  EXPECT_FALSE(CSubclassController::IsSubclassed(other));
  // The same clean-up through UnsubclassAll, with the handler still alive afterwards.
  CHandler handler;
  handler.Subclass(window);
  handler.Subclass(other);
  handler.UnsubclassAll();
  EXPECT_FALSE(handler.IsSubclassing(window));
  EXPECT_EQ(Procedure(), original);
  DestroyWindow(other);
}

TEST_F(Subclass, WindowThatCannotBeSubclassedRegistersNothing) {
  HWND bogus = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF4));
  CHandler handler;
  EXPECT_FALSE(handler.Subclass(bogus));
  EXPECT_FALSE(handler.IsSubclassing(bogus));
  EXPECT_FALSE(CSubclassController::IsSubclassed(bogus));
  // Removing a registration that does not exist has to be harmless.
  CSubclassController::Remove(bogus, &handler);  // ignored
  EXPECT_EQ(CSubclassController::WindowProc(bogus, WM_APP, 0, 0), 0);
}

TEST_F(Subclass, HandlerMayUnregisterWhileHandling) {
  WNDPROC original = Procedure();
  CHandler handlers[2];
  handlers[0].Subclass(window);
  handlers[1].Subclass(window);
  // Both leave during one message: the second is still offered it, then the default runs.
  for (CHandler& handler : handlers) {
    CHandler* self = &handler;
    // Each callback removes its own handler. The second removal empties the list and restores the
    // old procedure while the message is still being dispatched, and the answer must be 77 all the
    // same.
    handler.onMessage = [this, self](CMessage&) { self->Unsubclass(window); };
  }
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 77);
  EXPECT_EQ(handlers[0].calls, 1);
  EXPECT_EQ(handlers[1].calls, 1);
  EXPECT_EQ(g_Original[WM_APP], 1);
  EXPECT_EQ(Procedure(), original);
}

}  // namespace
