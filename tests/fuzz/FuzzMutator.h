// CFuzzMutator: changes a text in small random steps (unit and bit flips, inserted syntax
// tokens, deletions, duplications, splices of a second text, unpaired surrogates, U+0000,
// hostile numbers), each step drawn from the caller's generator, so the result depends only
// on the generator's seed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzRandom.h"

class CFuzzMutator {
public:
  // tokens: texts that mean something to the target ("<#", "(", ...); donors: other inputs
  // to splice from (may be empty). Results are cut to maxLength units.
  CFuzzMutator(CFuzzRandom& random, const std::vector<std::wstring>& tokens,
               const std::vector<const std::wstring*>& donors, size_t maxLength);
  virtual ~CFuzzMutator();

  // One to a dozen stacked steps.
  void Mutate(std::wstring& text);
  void MutateOnce(std::wstring& text);

private:
  size_t Position(const std::wstring& text) { return m_Random.Below(text.size() + 1); }
  const std::wstring& Token();
  const std::wstring& Donor();
  wchar_t InterestingUnit();

  CFuzzRandom& m_Random;
  const std::vector<std::wstring>& m_Tokens;
  const std::vector<const std::wstring*>& m_Donors;
  size_t m_MaxLength;
};
