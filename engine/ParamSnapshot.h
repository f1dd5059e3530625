// The children of a parameter as they were when a loop started, without copying them first.
// A loop over a parameter must not see what its body changes there, and the body may even
// delete what it loops over. Instead of a deep copy at the start, a snapshot keeps the list
// of the live children and makes the deep copy only when an edit is about to reach the
// parameter or its subtree (or to delete the parameter): every CParam edit asks
// NoteParamEdit first while a snapshot is waiting. Most loop bodies never edit what they
// loop over, so most snapshots never copy.
//
// Where telling would take long (a parameter deeper than kSnapshotWalkLimit levels, more than
// kSnapshotPendingLimit snapshots waiting), the snapshot copies at once: the copy is always
// correct, only slower. One thread, like the engine.
//
// Memory: the constructor throws std::bad_alloc (and leaves nothing behind) when the list or
// the copy cannot be made. An edit cannot fail on the snapshot's account (a parameter's
// destructor notes its removal too): when the copy an edit asks for cannot be made, the
// snapshot forgets the live children, and Count and Child throw std::bad_alloc from then on,
// so the loop ends as every evaluation ends at the memory limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/Params.h"

namespace NQuorvel {

const size_t kSnapshotWalkLimit = 256;
const size_t kSnapshotPendingLimit = 16;

class CParamSnapshot {
public:
  // The children of source in the order SortedChildren gives them.
  CParamSnapshot(const CParam& source, ESortOrder order, bool descending);
  virtual ~CParamSnapshot();
  CParamSnapshot(const CParamSnapshot&) = delete;
  CParamSnapshot& operator=(const CParamSnapshot&) = delete;

  size_t Count() const {
    ThrowIfFailed();
    return m_Children.size();
  }
  // The child at a place of the list, as it was when the snapshot was taken; the pointer
  // holds until the next edit of any parameter.
  const CParam& Child(size_t place) const {
    ThrowIfFailed();
    return *m_Children[place];
  }

  // Asks the processor to fetch the record of the child eight places on and the value of the
  // one four places on: a long loop over children spread in memory waits less for them.
  void Prefetch(size_t place) const {
    if (place + 8 < m_Children.size()) __builtin_prefetch(m_Children[place + 8]);
    if (place + 4 < m_Children.size()) __builtin_prefetch(m_Children[place + 4]->GetValue().data());
  }

  // What NoteParamEdit does (engine/ParamEdits.h).
  static void NoteEdit(CParam* param, bool removes);

private:
  bool Touches(const CParam* param, bool removes) const;
  // The deep copy, and the list into it; throws std::bad_alloc, and then only the copy's
  // contents changed.
  void Copy();
  // Copy for an edit; never throws.
  void CopyOrFail();
  void ThrowIfFailed() const {
    if (m_Failed) throw std::bad_alloc();
  }

  const CParam* m_Source;  // null once copied
  ESortOrder m_Order;
  bool m_Descending;
  CParam m_Copy;
  std::vector<CParam*> m_Children;
  CParamSnapshot* m_Outer;  // the snapshot taken before this one, still alive
  CParamSnapshot* m_Inner;
  bool m_Failed;

  static CParamSnapshot* s_Innermost;
  static bool s_Copying;
};

}  // namespace NQuorvel
