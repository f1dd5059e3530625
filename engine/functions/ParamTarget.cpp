#include "engine/functions/ParamTarget.h"

#include "engine/Params.h"
#include "engine/ProcessingContext.h"

namespace NQuorvel {

CParam* FindOrCreateParam(CProcessingContext& context, const CParamPath& path) {
  CParam* param = nullptr;
  if (!context.GetParams().Find(path, param, true)) return nullptr;
  return param;
}

void SetParamValue(CProcessingContext& context, const CParamPath& path, const std::wstring& value) {
  if (CParam* param = FindOrCreateParam(context, path)) param->SetValue(value);
}

void SetParamNumber(CProcessingContext& context, const CParamPath& path, int64_t value) {
  SetParamValue(context, path, std::to_wstring(static_cast<long long>(value)));
}

}  // namespace NQuorvel
