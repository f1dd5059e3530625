// The parts of CParam that its source files share (engine/Params.cpp, ParamNames.cpp,
// ParamChildren.cpp, ParamSort.cpp): the name blocks, the lookup key, and the spelling and
// hashing of names. Included by those files only.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Params.h"

namespace NQuorvel {

// "param" and the number in decimal, as the counter spells it, into a buffer of
// kGeneratedNameMax units; returns the length.
size_t FormatGeneratedName(int32_t number, wchar_t* buffer);
// Whether the lower-case name is one FormatGeneratedName gives, and its number.
bool ParseGeneratedName(std::wstring_view lcname, int32_t& number);
// The hash of a name that is not of the generated form.
uint32_t HashText(std::wstring_view text);
// The counter of generated names and whether its numbers may be taken already
// (engine/ParamNames.cpp).
extern int32_t g_GeneratedNameCounter;
extern bool g_GeneratedNumbersMayRepeat;

// The longest lower-case generated name: "param-2147483648".
const size_t kGeneratedNameMax = 16;

inline unsigned CodeUnit(wchar_t c) { return unsigned(uint16_t(c)); }

inline uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// Texts of the generated form hash by their number, so that a generated name is hashed
// without spelling it out; both hashes are functions of the text alone.
inline uint32_t HashNumber(int32_t number) { return Mix(uint32_t(number) ^ 0x9E3779B9u); }

struct CParam::CNameBlock {
  uint32_t refs;
  uint32_t nameLength;
  uint32_t lowerLength;
  uint32_t hash;
  uint32_t id;     // the parameters' reference to the block: its place in the table's list
  int32_t number;  // the number, when the lower-case name has the generated form
  bool generatedForm;
  bool lowerSame;  // the name is its own lower-case name, held once
  // The name, a U+0000, and (unless lowerSame) the lower-case name and a U+0000 follow.
  wchar_t* Name() { return reinterpret_cast<wchar_t*>(this + 1); }
  std::wstring_view NameView() { return std::wstring_view(Name(), nameLength); }
  std::wstring_view LowerView() {
    return std::wstring_view(lowerSame ? Name() : Name() + nameLength + 1, lowerLength);
  }
};

struct CParam::CLookupKey {
  explicit CLookupKey(std::wstring_view lc) : text(lc), number(0) {
    generatedForm = ParseGeneratedName(lc, number);
    hash = generatedForm ? HashNumber(number) : HashText(lc);
  }
  explicit CLookupKey(int32_t generated) : number(generated), generatedForm(true) {
    hash = HashNumber(generated);
  }
  std::wstring_view text;  // unused for the generated form, which compares by number
  int32_t number;
  bool generatedForm;
  uint32_t hash;
};

inline CParam::CNameBlock* CParam::NameBlock() const {
  return (m_Place & kNamed) ? g_NameBlocks[m_Name] : nullptr;
}

inline void CParam::SetName(CNameBlock* block, int32_t number) {
  if (block) {
    m_Name = block->id;
    m_Place |= kNamed;
  } else {
    m_Name = uint32_t(number);
    m_Place &= ~kNamed;
  }
}

}  // namespace NQuorvel
