#include "engine/ParamSnapshot.h"

namespace NQuorvel {

CParamSnapshot* CParamSnapshot::s_Innermost = nullptr;
bool CParamSnapshot::s_Copying = false;

CParamSnapshot::CParamSnapshot(const CParam& source, ESortOrder order, bool descending)
    : m_Source(&source),
      m_Order(order),
      m_Descending(descending),
      m_Children(source.SortedChildren(order, descending)),
      m_Outer(nullptr),
      m_Inner(nullptr),
      m_Failed(false) {
  if (g_PendingParamSnapshots >= kSnapshotPendingLimit) Copy();
  // Linked only now that nothing can throw: a constructor that throws runs no destructor,
  // and the list must never keep a snapshot that is gone.
  m_Outer = s_Innermost;
  if (m_Outer) m_Outer->m_Inner = this;
  s_Innermost = this;
  if (m_Source) ++g_PendingParamSnapshots;
  ++g_ParamSnapshotSerial;
}

CParamSnapshot::~CParamSnapshot() {
  if (m_Source) --g_PendingParamSnapshots;
  if (m_Outer) m_Outer->m_Inner = m_Inner;
  if (m_Inner) m_Inner->m_Outer = m_Outer;
  else s_Innermost = m_Outer;
}

// True when an edit of param can change what the snapshot lists: param is the source or
// inside it, or the edit deletes a subtree that holds the source. Unsure counts as true.
bool CParamSnapshot::Touches(const CParam* param, bool removes) const {
  size_t steps = 0;
  for (const CParam* p = param; p; p = p->GetParent()) {
    if (p == m_Source) return true;
    if (++steps > kSnapshotWalkLimit) return true;
  }
  if (!removes) return false;
  steps = 0;
  for (const CParam* p = m_Source->GetParent(); p; p = p->GetParent()) {
    if (p == param) return true;
    if (++steps > kSnapshotWalkLimit) return true;
  }
  return false;
}

// The copy is made while the source is still as it was; the list then points into it.
// Edits of the copy are not watched: no snapshot's source lies inside a fresh copy.
void CParamSnapshot::Copy() {
  struct CCopying {
    CCopying() { s_Copying = true; }
    ~CCopying() { s_Copying = false; }
  } copying;
  m_Copy.CopyFrom(*m_Source);
  m_Children = m_Copy.SortedChildren(m_Order, m_Descending);
  m_Source = nullptr;
  ++g_ParamSnapshotSerial;
}

void CParamSnapshot::CopyOrFail() {
  try {
    Copy();
  } catch (const std::bad_alloc&) {
    m_Source = nullptr;
    m_Children.clear();
    m_Failed = true;
  }
  --g_PendingParamSnapshots;
}

void CParamSnapshot::NoteEdit(CParam* param, bool removes) {
  if (s_Copying) return;
  bool touched = false;
  for (CParamSnapshot* snapshot = s_Innermost; snapshot && g_PendingParamSnapshots;
       snapshot = snapshot->m_Outer) {
    if (snapshot->m_Source && snapshot->Touches(param, removes)) {
      snapshot->CopyOrFail();
      touched = true;
    }
  }
  if (!touched) {
    g_QuietParamEdit.kept.Keep(param, nullptr, g_ParamStructureEdits);
    g_QuietParamEdit.removes = removes;
    g_QuietParamEdit.serial = g_ParamSnapshotSerial;
  }
}

}  // namespace NQuorvel
