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
#pragma once

#include <cstddef>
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

  size_t Count() const { return m_Children.size(); }
  // The child at a place of the list, as it was when the snapshot was taken; the pointer
  // holds until the next edit of any parameter.
  const CParam& Child(size_t place) const { return *m_Children[place]; }

  // What NoteParamEdit does (engine/Params.h).
  static void NoteEdit(const CParam* param, bool removes);

private:
  bool Touches(const CParam* param, bool removes) const;
  void MakeCopy();

  const CParam* m_Source;  // null once copied
  ESortOrder m_Order;
  bool m_Descending;
  CParam m_Copy;
  std::vector<CParam*> m_Children;
  CParamSnapshot* m_Outer;  // the snapshot taken before this one, still alive
  CParamSnapshot* m_Inner;

  static CParamSnapshot* s_Innermost;
  static bool s_Copying;
};

}  // namespace NQuorvel
