// Keys of parameters and parsed parameter qualifiers such as "list.#2.name".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ErrorText.h"

namespace NQuorvel {

// The key of a parameter, and one component of a path.
// As a path component: isIndex tells a position ("#" and a number, index 0-based, negative
// counting from the end) from a name. As a parameter's own key: index is its position among
// its siblings; isIndex is false only for a parameter created by name.
// Lookups by name always use lcname, which must be ToLowerCopy(name).
class CParamId {
public:
  CParamId() : isIndex(true), index(0) {}
  CParamId(const CParamId&) = default;
  CParamId(CParamId&&) noexcept = default;
  CParamId& operator=(const CParamId&) = default;
  CParamId& operator=(CParamId&&) noexcept = default;
  virtual ~CParamId() {}

  // A name key (lcname filled) and a position key (0-based, negative from the end).
  static CParamId ForName(const std::wstring& name);
  static CParamId ForIndex(int32_t index);

  bool isIndex;
  int32_t index;
  std::wstring name;
  std::wstring lcname;
};

// A parsed qualifier, walked from the root. One that ParseQualifier made without error has
// at least one component.
typedef std::vector<CParamId> CParamPath;

// Appends the components of the qualifier to the path (callers pass an empty one). A bad
// component gives message 40112 (name) or 40113 (position), positioned at `position` and
// naming `argumentName`; the path then holds only the components before it.
CErrorText ParseQualifier(const std::wstring& qualifier, const SourcePosition& position,
                          const std::wstring& argumentName, CParamPath& path);

// "#" and index + 1 when asPosition is set (so the first shows as "#1"), else the name.
std::wstring KeyText(const CParamId& key, bool asPosition);

}  // namespace NQuorvel
