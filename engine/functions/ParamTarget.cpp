#include "engine/functions/ParamTarget.h"

#include "engine/Params.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

CParam* FindOrCreateParam(CProcessingContext& context, const CParamPath& path) {
  CParam* param = nullptr;
  if (!context.GetParams().Find(path, param, true)) return nullptr;
  return param;
}

// The count is taken before the walk: a walk that created something (a position at or past
// the end names another parameter next time) advanced it, so the next pass walks again, and
// only a walk that found everything in place is kept.
CParam* CLoopTarget::Get(CProcessingContext& context) {
  if (!m_Param || m_Edits != g_ParamStructureEdits) {
    m_Edits = g_ParamStructureEdits;
    m_Param = FindOrCreateParam(context, m_Path);
  }
  return m_Param;
}

void CLoopTarget::SetNumber(CProcessingContext& context, int64_t value) {
  if (CParam* param = Get(context)) param->SetValue(std::to_wstring(static_cast<long long>(value)));
}

}  // namespace NQuorvel
