// The program's own tables as lists, for the tests and the fuzz program that must cover
// every row: a format or function added to a table is covered at once.
#pragma once

#include <functional>
#include <vector>

#include "engine/FunctionFactory.h"
#include "engine/codecs/Formats.h"

// Every row of the format table, in its order.
inline std::vector<std::reference_wrapper<const NQuorvel::CFormat>> AllFormats() {
  std::vector<std::reference_wrapper<const NQuorvel::CFormat>> rows;
  for (size_t i = 0; const wchar_t* keyword = NQuorvel::FormatKeyword(i); ++i)
    rows.push_back(*NQuorvel::FindDecodeFormat(keyword));
  return rows;
}

// The lower-cased name of every built-in of the factory's table, in its order.
inline std::vector<const wchar_t*> BuiltInFunctionNames() {
  std::vector<const wchar_t*> names;
  for (size_t i = 0; const wchar_t* name = NQuorvel::BuiltInFunctionName(i); ++i)
    names.push_back(name);
  return names;
}
