// Writing a loop's target parameters: a pass finds or creates them by path again when the
// body may have deleted or moved what the previous pass wrote.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ParamEdits.h"
#include "engine/ParamPath.h"

namespace NQuorvel {

class CParam;
class CProcessingContext;

// The parameter of the path, created with what is missing on the way; null when none can be.
CParam* FindOrCreateParam(CProcessingContext& context, const CParamPath& path);

// A parameter a loop writes in every pass: found or created by its path at the first pass
// and again while the kept one does not stand (engine/ParamEdits.h), which includes the
// pass after a walk that created something.
class CLoopTarget {
public:
  explicit CLoopTarget(const CParamPath& path) : m_Path(path) {}
  // A loop runs against one context, so the tree's root stays what the kept walk found.
  CParam* Get(CProcessingContext& context) {
    return m_Kept.Stands(m_Kept.root) ? m_Kept.param : Walk(context);
  }
  // A number in decimal; 64 bits, so pass numbers never overflow.
  void SetNumber(CProcessingContext& context, int64_t value);

private:
  CParam* Walk(CProcessingContext& context);

  const CParamPath& m_Path;
  CKeptParam m_Kept;
};

}  // namespace NQuorvel
