/*
 * Ties recording slots to signals through CConnector, fires events and checks which slots ran,
 * what result came out and which peers remain on both sides. A recording slot appends its own
 * address to a list shared by the tests, then answers with a supplied function or a preset value.
 * The fixture empties that list before each test, so the recorded order belongs to the current
 * test alone. The last two tests use event objects by themselves, without a signal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogs/Connector.h"
#include "dialogs/Events.h"

namespace {

// An OR-combined and a result-less event for the tests.
class COrEvent : public CEventTypeBoolOr {
public:
  int value = 0;
};
class CPlainEvent : public CEventTypeNoResult {};

// Addresses in the order of the calls; being untyped, one list can take slots of different event
// types.
std::vector<const void*> g_Calls;

template <class E>
class CRecordingSlot : public CSlot<E> {
public:
  // The call is recorded before onEvent runs, so nested firings appear in calling order and a
  // handler that disconnects its slot is still counted. When onEvent is set, answer is ignored.
  bool OnEvent(E& event) override {
    g_Calls.push_back(this);
    ++calls;
    if (onEvent) return onEvent(event);
    return answer;
  }
  bool answer = false;
  int calls = 0;
  std::function<bool(E&)> onEvent;
};

class Connector : public ::testing::Test {
protected:
  void SetUp() override { g_Calls.clear(); }
};

TEST_F(Connector, FiringWithoutSlotsReturnsFalse) {
  CSignal<COrEvent> orSignal;
  COrEvent orEvent;
  EXPECT_FALSE(orSignal.Fire(orEvent));
  CSignal<CPlainEvent> plainSignal;
  CPlainEvent plainEvent;
  EXPECT_FALSE(plainSignal.Fire(plainEvent));
  CSignal<CDialogTerminateEvent> terminate;
  CDialogTerminateEvent terminateEvent(nullptr);
  EXPECT_FALSE(terminate.Fire(terminateEvent));
  EXPECT_TRUE(orSignal.HasNoPeers());
}

TEST_F(Connector, OrEventCallsEverySlotInAddressOrder) {
  // An array fixes the addresses: slots[0] lies below slots[1]. Two separate locals would have no
  // order to rely on.
  CRecordingSlot<COrEvent> slots[2];
  slots[0].answer = true;  // a true answer does not stop the firing
  slots[1].answer = false;
  CSignal<COrEvent> signal;
  // Connected in reverse order: the calls still follow the addresses.
  EXPECT_TRUE(CConnector::Connect<COrEvent>(slots[1], signal));
  EXPECT_TRUE(CConnector::Connect<COrEvent>(slots[0], signal));
  COrEvent event;
  EXPECT_TRUE(signal.Fire(event));
  ASSERT_EQ(g_Calls.size(), 2u);
  EXPECT_EQ(g_Calls[0], &slots[0]);
  EXPECT_EQ(g_Calls[1], &slots[1]);

  slots[0].answer = false;
  // A fresh event starts from false, so the true collected in the first firing cannot carry over.
  COrEvent second;
  EXPECT_FALSE(signal.Fire(second));
}

TEST_F(Connector, NoResultEventIsFalseWhateverTheAnswers) {
  CRecordingSlot<CPlainEvent> slot;
  slot.answer = true;
  CSignal<CPlainEvent> signal;
  CConnector::Connect<CPlainEvent>(slot, signal);
  CPlainEvent event;
  EXPECT_FALSE(signal.Fire(event));
  EXPECT_EQ(slot.calls, 1);
}

TEST_F(Connector, SecondConnectFailsAndSlotIsCalledOnce) {
  CRecordingSlot<COrEvent> slot;
  CSignal<COrEvent> signal;
  EXPECT_TRUE(CConnector::Connect<COrEvent>(slot, signal));
  // The pair is already tied, so connecting again returns false and adds no peer on either side; a
  // duplicate entry would show as two calls below.
  EXPECT_FALSE(CConnector::Connect<COrEvent>(slot, signal));
  EXPECT_EQ(signal.GetPeerCount(), 1u);
  EXPECT_EQ(slot.GetPeerCount(), 1u);
  COrEvent event;
  signal.Fire(event);
  EXPECT_EQ(slot.calls, 1);
}

TEST_F(Connector, DisconnectRemovesBothSidesOnce) {
  CRecordingSlot<COrEvent> slot;
  CSignal<COrEvent> signal;
  EXPECT_FALSE(CConnector::Disconnect<COrEvent>(slot, signal));  // never connected
  CConnector::Connect<COrEvent>(slot, signal);
  EXPECT_TRUE(signal.IsConnectedTo(slot));
  EXPECT_TRUE(slot.IsConnectedTo(signal));
  EXPECT_TRUE(CConnector::Disconnect<COrEvent>(slot, signal));
  EXPECT_FALSE(CConnector::Disconnect<COrEvent>(slot, signal));
  EXPECT_TRUE(signal.HasNoPeers());
  EXPECT_TRUE(slot.HasNoPeers());
  COrEvent event;
  signal.Fire(event);
  EXPECT_EQ(slot.calls, 0);
}

TEST_F(Connector, DisconnectAllUntiesEveryPeer) {
  CRecordingSlot<COrEvent> slot;
  CSignal<COrEvent> first, second;
  CConnector::Connect<COrEvent>(slot, first);
  CConnector::Connect<COrEvent>(slot, second);
  EXPECT_EQ(slot.GetPeerCount(), 2u);
  EXPECT_TRUE(slot.DisconnectAll());
  EXPECT_TRUE(slot.HasNoPeers());
  EXPECT_TRUE(first.HasNoPeers());
  EXPECT_TRUE(second.HasNoPeers());
}

TEST_F(Connector, DestroyedSlotOrSignalLeavesNoPeer) {
  CSignal<COrEvent> signal;
  {
    // The slot dies at the end of this block and has to untie itself from the signal, or the
    // firing below would call a destroyed object.
    CRecordingSlot<COrEvent> slot;
    CConnector::Connect<COrEvent>(slot, signal);
    EXPECT_EQ(signal.GetPeerCount(), 1u);
  }
  EXPECT_TRUE(signal.HasNoPeers());
  COrEvent event;
  EXPECT_FALSE(signal.Fire(event));
  EXPECT_TRUE(g_Calls.empty());

  // Now the signal dies first: the slot goes from two peers to one and keeps the longer-lived
  // signal.
  CRecordingSlot<COrEvent> slot;
  {
    CSignal<COrEvent> shortLived;
    CConnector::Connect<COrEvent>(slot, shortLived);
    CConnector::Connect<COrEvent>(slot, signal);
  }
  EXPECT_EQ(slot.GetPeerCount(), 1u);
  EXPECT_TRUE(slot.IsConnectedTo(signal));
}

TEST_F(Connector, HandlerWritesResultFieldsOfTheEvent) {
  CRecordingSlot<CDialogTerminateEvent> slot;
  slot.onEvent = [](CDialogTerminateEvent& event) {
    event.exitCode = 3;
    return true;
  };
  CSignal<CDialogTerminateEvent> signal;
  CConnector::Connect<CDialogTerminateEvent>(slot, signal);
  CDialogTerminateEvent event(nullptr);
  // Fire gives false although the handler returned true: this event carries its outcome in
  // exitCode, which the handler writes through the reference.
  EXPECT_FALSE(signal.Fire(event));
  EXPECT_EQ(event.exitCode, 3);
}

TEST_F(Connector, HandlerMayDestroyItsOwnSlotWhileFiring) {
  CSignal<COrEvent> signal;
  // Array elements have ascending addresses, so the slot that disconnects during its call has one
  // neighbour called before it and one still to come.
  CRecordingSlot<COrEvent>* slots = new CRecordingSlot<COrEvent>[3];
  CRecordingSlot<COrEvent>* doomed = &slots[1];
  for (int i = 0; i < 3; ++i) CConnector::Connect<COrEvent>(slots[i], signal);
  // The middle slot disconnects itself; the next one is still called.
  doomed->onEvent = [&](COrEvent&) {
    CConnector::Disconnect<COrEvent>(*doomed, signal);
    return true;
  };
  COrEvent event;
  EXPECT_TRUE(signal.Fire(event));
  EXPECT_EQ(g_Calls.size(), 3u);
  EXPECT_EQ(signal.GetPeerCount(), 2u);
  // Destroys the two slots that are still connected and the one already untied; the signal must
  // end up without peers.
  delete[] slots;
  EXPECT_TRUE(signal.HasNoPeers());
}

TEST_F(Connector, FiringIsReentrant) {
  CSignal<COrEvent> signal;
  CRecordingSlot<COrEvent> slot;
  CConnector::Connect<COrEvent>(slot, signal);
  slot.onEvent = [&](COrEvent& event) {
    // Values 0, 1 and 2 each fire the same signal again with the value plus one, and 3 ends the
    // recursion: four calls in all.
    if (event.value < 3) {
      COrEvent inner;
      inner.value = event.value + 1;
      signal.Fire(inner);
    }
    return false;
  };
  COrEvent event;
  signal.Fire(event);
  EXPECT_EQ(slot.calls, 4);
}

TEST_F(Connector, ResultPolicies) {
  CEventTypeBoolOr orEvent;
  EXPECT_FALSE(orEvent.GetResult());
  orEvent.AddResult(false);
  EXPECT_FALSE(orEvent.GetResult());
  orEvent.AddResult(true);
  // A false added later does not undo the true; ResetResult does.
  orEvent.AddResult(false);
  EXPECT_TRUE(orEvent.GetResult());
  orEvent.ResetResult();
  EXPECT_FALSE(orEvent.GetResult());
  CEventTypeNoResult none;
  none.AddResult(true);
  EXPECT_FALSE(none.GetResult());
}

TEST_F(Connector, CommandEventSplitsWParam) {
  HWND control = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  // The low word 1204 becomes the id and the high word 1 the code. The handle is a made-up number
  // that is merely compared.
  CDialogCommandEvent event(nullptr, MAKEWPARAM(1204, 1), reinterpret_cast<LPARAM>(control));
  EXPECT_EQ(event.id, 1204);
  EXPECT_EQ(event.code, 1);
  EXPECT_EQ(event.GetControl(), control);
  EXPECT_EQ(event.msgResult, 0);
}

}  // namespace
