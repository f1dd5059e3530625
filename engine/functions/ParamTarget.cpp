/*
 * Finds or creates parameters by path, and lets a loop keep its target between passes instead of
 * walking the path each time.
 */
#include "engine/functions/ParamTarget.h"

#include "engine/Params.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

CParam* FindOrCreateParam(CProcessingContext& context, const CParamPath& path) {
  CParam* param = nullptr;
  if (!context.GetParams().Find(path, param, true)) return nullptr;
  return param;
}

CParam* CLoopTarget::Walk(CProcessingContext& context) {
  // Read before the walk: if the walk creates something, the count kept is already outdated, and
  // the next Get walks again.
  const uint64_t before = g_ParamStructureEdits;
  m_Kept.Keep(FindOrCreateParam(context, m_Path), &context.GetParams().GetRoot(), before);
  return m_Kept.param;
}

// Without a parameter to write to, the number is dropped silently.
void CLoopTarget::SetNumber(CProcessingContext& context, int64_t value) {
  if (CParam* param = Get(context)) param->SetValue(std::to_wstring(static_cast<long long>(value)));
}

}  // namespace NQuorvel
