// Writing a loop's target parameters: a pass finds or creates them by path again when the
// body may have deleted or moved what the previous pass wrote.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ParamPath.h"

namespace NQuorvel {

class CParam;
class CProcessingContext;

// The parameter of the path, created with what is missing on the way; null when none can be.
CParam* FindOrCreateParam(CProcessingContext& context, const CParamPath& path);

// A parameter a loop writes in every pass: found or created by its path at the first pass
// and again after any edit that may have moved or deleted it (g_ParamStructureEdits),
// including the walk's own creations: a path kept is one whose walk created nothing, so
// walking it again would return the same parameter.
class CLoopTarget {
public:
  explicit CLoopTarget(const CParamPath& path) : m_Path(path) {}
  CParam* Get(CProcessingContext& context);
  // A number in decimal; 64 bits, so pass numbers never overflow.
  void SetNumber(CProcessingContext& context, int64_t value);

private:
  const CParamPath& m_Path;
  CParam* m_Param = nullptr;
  uint64_t m_Edits = 0;
};

}  // namespace NQuorvel
