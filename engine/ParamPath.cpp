#include "engine/ParamPath.h"

#include <deque>

#include "engine/TextUtils.h"
#include "foundation/Text.h"

namespace NQuorvel {

CParamId CParamId::ForName(const std::wstring& name) {
  CParamId key;
  key.isIndex = false;
  key.name = name;
  key.lcname = ToLowerCopy(name);
  return key;
}

CParamId CParamId::ForIndex(int32_t index) {
  CParamId key;
  key.index = index;
  return key;
}

CErrorText ParseQualifier(const std::wstring& qualifier, const SourcePosition& position,
                          const std::wstring& argumentName, CParamPath& path) {
  CErrorText error;
  std::deque<std::wstring> components = SplitText(qualifier, L".");
  for (const std::wstring& component : components) {
    if (!component.empty() && component[0] == L'#') {
      const std::wstring number = component.substr(1);
      if (!IsIntegerText(number)) {
        CText message(40113,
                      L"Invalid numeric parameter index \"[INDEX]\" found in parameter qualifier "
                      L"\"[PARAM]\" while processing argument \"[ARG]\"");
        message.ReplaceMany(
            {{L"[INDEX]", component}, {L"[PARAM]", qualifier}, {L"[ARG]", argumentName}});
        FormatError(error, message.GetString(), position);
        return error;
      }
      // "#1" and "#0" are the first, "#-1" the last; out-of-range numbers saturate.
      const int32_t n = TextToInt(number);
      path.push_back(CParamId::ForIndex(n >= 1 ? n - 1 : n));
    } else {
      if (!IsValidName(component)) {
        CText message(40112,
                      L"Invalid parameter name \"[NAME]\" found in parameter qualifier "
                      L"\"[PARAM]\" while processing argument \"[ARG]\"");
        message.ReplaceMany(
            {{L"[NAME]", component}, {L"[PARAM]", qualifier}, {L"[ARG]", argumentName}});
        FormatError(error, message.GetString(), position);
        return error;
      }
      path.push_back(CParamId::ForName(component));
    }
  }
  return error;
}

std::wstring KeyText(const CParamId& key, bool asPosition) {
  if (asPosition) return L"#" + std::to_wstring(int64_t(key.index) + 1);
  return key.name;
}

}  // namespace NQuorvel
