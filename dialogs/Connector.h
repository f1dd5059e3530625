// Typed one-to-many notification: a CSignal<E> fires events of class E at every connected
// CSlot<E>, synchronously, in ascending address order of the slots. Connections are
// symmetric (each side holds the other once) and are untied when either side is destroyed.
#pragma once

#include <cstddef>
#include <set>

template <class E>
class CSignal;
template <class E>
class CSlot;

class CConnector {
public:
  typedef std::set<CConnector*> PeerSet;  // ordered by address; not owned
  typedef PeerSet::const_iterator PeerIterator;

  CConnector();
  virtual ~CConnector();  // disconnects from every peer; no event is fired

  // Connects a slot to a signal of the same event class: false when they are connected
  // already (nothing changes).
  template <class E>
  static bool Connect(CSlot<E>& slot, CSignal<E>& signal) {
    return ConnectPeers(slot, signal);
  }
  // Removes the connection of a slot and a signal: false when there was none.
  template <class E>
  static bool Disconnect(CSlot<E>& slot, CSignal<E>& signal) {
    return DisconnectPeers(slot, signal);
  }

  // Removes this connector from all its peers; true when every peer held it.
  bool DisconnectAll();

  PeerIterator PeersBegin() const { return m_Peers.begin(); }
  PeerIterator PeersEnd() const { return m_Peers.end(); }
  bool HasNoPeers() const { return m_Peers.empty(); }
  std::size_t GetPeerCount() const { return m_Peers.size(); }
  bool HasPeer(const CConnector* peer) const {
    return m_Peers.count(const_cast<CConnector*>(peer)) != 0;
  }

  CConnector(const CConnector&) = delete;
  CConnector& operator=(const CConnector&) = delete;

protected:
  // The untyped forms: the slot goes into the signal's set first, then the signal into
  // the slot's; a failed second insertion takes the first one back.
  static bool ConnectPeers(CConnector& slot, CConnector& signal);
  static bool DisconnectPeers(CConnector& a, CConnector& b);

private:
  PeerSet m_Peers;
};

template <class E>
class CSlot : protected CConnector {
public:
  CSlot() {}
  virtual ~CSlot() {}

  // The handler. For OR-combined events true means handled; other events ignore it.
  virtual bool OnEvent(E& event) = 0;

  using CConnector::DisconnectAll;
  using CConnector::GetPeerCount;
  using CConnector::HasNoPeers;
  bool IsConnectedTo(const CSignal<E>& signal) const {
    return HasPeer(static_cast<const CConnector*>(&signal));
  }

  friend class CConnector;
  friend class CSignal<E>;
};

template <class E>
class CSignal : protected CConnector {
public:
  CSignal() {}
  virtual ~CSignal() {}

  // Calls every connected slot's handler with the event and returns the event's combined
  // result. The next slot is taken before each call, so a handler may disconnect or
  // destroy its own slot; every slot is called, whatever the answers.
  bool Fire(E& event) {
    PeerIterator it = PeersBegin();
    const PeerIterator end = PeersEnd();
    if (it != end) {
      for (;;) {
        PeerIterator next = it;
        ++next;
        CSlot<E>* slot = static_cast<CSlot<E>*>(*it);
        event.AddResult(slot->OnEvent(event));
        if (next == end) break;
        it = next;
      }
    }
    return event.GetResult();
  }

  using CConnector::DisconnectAll;
  using CConnector::GetPeerCount;
  using CConnector::HasNoPeers;
  bool IsConnectedTo(const CSlot<E>& slot) const {
    return HasPeer(static_cast<const CConnector*>(&slot));
  }

  friend class CConnector;
  friend class CSlot<E>;
};
