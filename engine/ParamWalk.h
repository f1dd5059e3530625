// A parameter's subtree visited depth first in position order, without recursion, so a tree
// as deep as the input makes it is safe. Next gives each parameter below the root once
// (the root itself is not given), a parameter before its sub-parameters; Level and Ancestor
// tell where the one given last stands. Between two calls the parameter given last may
// reorder its own sub-parameters; nothing else in the subtree may change during the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Params.h"

namespace NQuorvel {

template <class Param>
class TParamWalk {
public:
  explicit TParamWalk(Param& root) : m_Stack(1, Frame{&root, 0}) {}

  // The next parameter; null when the walk is done.
  Param* Next() {
    while (!m_Stack.empty()) {
      Frame& top = m_Stack.back();
      if (top.next >= top.param->GetChildCount()) {
        m_Stack.pop_back();
        continue;
      }
      Param* child = ChildAt(top.param, top.next++);
      m_Stack.push_back(Frame{child, 0});
      return child;
    }
    return nullptr;
  }
  // The level of the parameter given last: 1 for a direct sub-parameter of the root.
  size_t Level() const { return m_Stack.size() - 1; }
  // The parameter at a level on the way from the root (level 0) to the one given last
  // (Level()).
  Param& Ancestor(size_t level) const { return *m_Stack[level].param; }

private:
  static const CParam* ChildAt(const CParam* param, int32_t place) {
    return param->GetChildAt(place);
  }
  static CParam* ChildAt(CParam* param, int32_t place) { return param->GetChildAt(place, false); }

  struct Frame {
    Param* param;
    int32_t next;  // the place of the next sub-parameter to give
  };
  std::vector<Frame> m_Stack;
};

typedef TParamWalk<const CParam> CParamWalk;
// A walk whose parameters may reorder their sub-parameters as they are given.
typedef TParamWalk<CParam> CParamEditWalk;

}  // namespace NQuorvel
