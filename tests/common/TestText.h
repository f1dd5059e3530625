// Texts the tests of several programs build.
#pragma once

#include <string>

// The piece `times` times over, built in one allocation.
inline std::wstring Repeat(const std::wstring& piece, size_t times) {
  std::wstring text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}
