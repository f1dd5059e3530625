// Writing a loop's target parameters: each pass finds or creates them by path again, since
// the body may have deleted or moved what the previous pass wrote.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ParamPath.h"

namespace NQuorvel {

class CParam;
class CProcessingContext;

// The parameter of the path, created with what is missing on the way; null when none can be.
CParam* FindOrCreateParam(CProcessingContext& context, const CParamPath& path);
void SetParamValue(CProcessingContext& context, const CParamPath& path, const std::wstring& value);
// A number in decimal; 64 bits, so pass numbers never overflow.
void SetParamNumber(CProcessingContext& context, const CParamPath& path, int64_t value);

}  // namespace NQuorvel
