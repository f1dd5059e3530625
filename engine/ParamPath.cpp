/*
 * Turns a dotted qualifier into the keys that CParams::Find and CParams::Exists walk from the
 * root, and a key back into text. Parsing checks only the form of each component and consults no
 * parameter tree, so a position beyond the children or an unknown name passes here and is settled
 * in the walk.
 */
#include "engine/ParamPath.h"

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
  // isIndex is already true from the constructor, and both names stay empty.
  key.index = index;
  return key;
}

CErrorText ParseQualifier(const std::wstring& qualifier, const SourcePosition& position,
                          const std::wstring& argumentName, CParamPath& path) {
  // One scan over the text: every qualifier argument of every loop pass comes here, so the
  // components are not split into temporary texts first. "." separates; an empty
  // qualifier is one empty component.
  CErrorText error;
  const size_t length = qualifier.size();
  const wchar_t* const text = qualifier.data();
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < length && text[end] != L'.') ++end;
    // The first character alone picks the kind; an empty component skips this branch and is
    // rejected as a name below.
    if (end > start && text[start] == L'#') {
      const std::wstring number(text + start + 1, end - start - 1);
      if (!IsIntegerText(number)) {
        CText message(40113,
                      L"Invalid numeric parameter index \"[INDEX]\" found in parameter qualifier "
                      L"\"[PARAM]\" while processing argument \"[ARG]\"");
        message.ReplaceMany({{L"[INDEX]", qualifier.substr(start, end - start)},
                             {L"[PARAM]", qualifier},
                             {L"[ARG]", argumentName}});
        FormatError(error, message.GetString(), position);
        return error;
      }
      // "#1" and "#0" are the first, "#-1" the last; out-of-range numbers saturate.
      const int32_t n = TextToInt(number);
      // "#3" gives index 2 and "#0" stays 0; "#-1" stays -1, which ChildAt resolves by adding the
      // child count.
      path.push_back(CParamId::ForIndex(n >= 1 ? n - 1 : n));
    } else {
      bool valid = end > start;
      for (size_t i = start; valid && i < end; ++i) valid = IsNameChar(text[i]);
      if (!valid) {
        CText message(40112,
                      L"Invalid parameter name \"[NAME]\" found in parameter qualifier "
                      L"\"[PARAM]\" while processing argument \"[ARG]\"");
        message.ReplaceMany({{L"[NAME]", qualifier.substr(start, end - start)},
                             {L"[PARAM]", qualifier},
                             {L"[ARG]", argumentName}});
        FormatError(error, message.GetString(), position);
        return error;
      }
      path.emplace_back();
      CParamId& key = path.back();
      key.isIndex = false;
      key.name.assign(text + start, end - start);
      key.lcname = ToLowerCopy(key.name);
    }
    // Tests end, not start, so a trailing dot counts: "a." stops at end 1 of length 2, and the
    // next pass finds an empty component and reports 40112.
    if (end >= length) return error;
    start = end + 1;
  }
}

std::wstring KeyText(const CParamId& key, bool asPosition) {
  // Widened before adding, since INT32_MAX + 1 would overflow 32 bits.
  if (asPosition) return L"#" + std::to_wstring(int64_t(key.index) + 1);
  return key.name;
}

}  // namespace NQuorvel
