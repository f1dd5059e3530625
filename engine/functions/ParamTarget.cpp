/*
 * Finds or creates parameters by path, and keeps the one a loop writes until the edit counter
 * moves.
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

CParam* CLoopTarget::Get(CProcessingContext& context) {
  if (!m_Param || m_Edits != g_ParamStructureEdits) {
    m_Param = FindOrCreateParam(context, m_Path);
    // Read after the lookup, as creating the parameter may itself count as an edit and would force
    // another search.
    m_Edits = g_ParamStructureEdits;
  }
  return m_Param;
}

void CLoopTarget::SetNumber(CProcessingContext& context, int64_t value) {
  if (CParam* param = Get(context)) param->SetValue(std::to_wstring(static_cast<long long>(value)));
}

}  // namespace NQuorvel
