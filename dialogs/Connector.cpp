/*
 * Keeps two sets of unowned pointers mirrored, so whichever side dies first can remove itself from
 * the other.
 */
#include "dialogs/Connector.h"

CConnector::CConnector() {}

// DisconnectPeers erases the first peer from m_Peers, so begin() is read anew on each pass and the
// loop ends.
CConnector::~CConnector() {
  while (!m_Peers.empty()) DisconnectPeers(*this, **m_Peers.begin());
}

bool CConnector::ConnectPeers(CConnector& slot, CConnector& signal) {
  if (!signal.m_Peers.insert(&slot).second) return false;
  if (!slot.m_Peers.insert(&signal).second) {
    signal.m_Peers.erase(&slot);
    return false;
  }
  return true;
}

bool CConnector::DisconnectPeers(CConnector& a, CConnector& b) {
  if (a.m_Peers.erase(&b) == 0) return false;
  return b.m_Peers.erase(&a) != 0;
}

bool CConnector::DisconnectAll() {
  bool all = true;
  for (PeerSet::iterator it = m_Peers.begin(); it != m_Peers.end(); ++it) {
    if ((*it)->m_Peers.erase(this) == 0) all = false;
  }
  m_Peers.clear();
  return all;
}
