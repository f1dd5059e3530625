#include "engine/ParamSnapshot.h"

namespace NQuorvel {

size_t g_PendingParamSnapshots = 0;

void NoteParamEdit(const CParam* param, bool removes) { CParamSnapshot::NoteEdit(param, removes); }

CParamSnapshot* CParamSnapshot::s_Innermost = nullptr;
bool CParamSnapshot::s_Copying = false;

CParamSnapshot::CParamSnapshot(const CParam& source, ESortOrder order, bool descending)
    : m_Source(&source), m_Order(order), m_Descending(descending), m_Outer(s_Innermost), m_Inner(nullptr) {
  if (m_Outer) m_Outer->m_Inner = this;
  s_Innermost = this;
  m_Children = source.SortedChildren(order, descending);
  ++g_PendingParamSnapshots;
  if (g_PendingParamSnapshots > kSnapshotPendingLimit) MakeCopy();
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
void CParamSnapshot::MakeCopy() {
  if (!m_Source) return;
  const CParam* source = m_Source;
  m_Source = nullptr;
  --g_PendingParamSnapshots;
  s_Copying = true;
  m_Copy.CopyFrom(*source);
  s_Copying = false;
  m_Children = m_Copy.SortedChildren(m_Order, m_Descending);
}

void CParamSnapshot::NoteEdit(const CParam* param, bool removes) {
  if (s_Copying) return;
  for (CParamSnapshot* snapshot = s_Innermost; snapshot && g_PendingParamSnapshots; snapshot = snapshot->m_Outer)
    if (snapshot->m_Source && snapshot->Touches(param, removes)) snapshot->MakeCopy();
}

}  // namespace NQuorvel
