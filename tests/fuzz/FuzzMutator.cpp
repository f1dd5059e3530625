#include "tests/fuzz/FuzzMutator.h"

#include <algorithm>

namespace {

const std::wstring kEmpty;

// Numbers at the edges of the engine's integer handling.
const wchar_t* const kNumbers[] = {
    L"0",
    L"-0",
    L"1",
    L"-1",
    L"2",
    L"1000",
    L"1001",
    L"1002",
    L"65535",
    L"65536",
    L"2147483647",
    L"2147483648",
    L"-2147483648",
    L"-2147483649",
    L"4294967295",
    L"4294967296",
    L"99999999999999999999",
    L"+1",
    L"00000000001",
};

}  // namespace

CFuzzMutator::CFuzzMutator(CFuzzRandom& random, const std::vector<std::wstring>& tokens,
                           const std::vector<const std::wstring*>& donors, size_t maxLength)
    : m_Random(random), m_Tokens(tokens), m_Donors(donors), m_MaxLength(maxLength) {}

CFuzzMutator::~CFuzzMutator() {}

const std::wstring& CFuzzMutator::Token() {
  return m_Tokens.empty() ? kEmpty : m_Tokens[m_Random.Below(m_Tokens.size())];
}

const std::wstring& CFuzzMutator::Donor() {
  return m_Donors.empty() ? kEmpty : *m_Donors[m_Random.Below(m_Donors.size())];
}

wchar_t CFuzzMutator::InterestingUnit() {
  static const wchar_t kUnits[] = {0,      0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFEFF, 0xFFFE,
                                   0xFFFF, 0xFFFD, L'\r',  L'\n',  L'\t',  L' ',   0x7F,
                                   0x80,   0x9F,   0xA0,   0xE9,   0x20AC, 0x4E2D, 0x1};
  if (m_Random.OneIn(3)) return wchar_t(0x20 + m_Random.Below(0x5F));
  return kUnits[m_Random.Below(sizeof(kUnits) / sizeof(kUnits[0]))];
}

void CFuzzMutator::Mutate(std::wstring& text) {
  size_t steps = m_Random.SmallLength(12);
  for (size_t i = 0; i < steps; ++i) MutateOnce(text);
}

void CFuzzMutator::MutateOnce(std::wstring& text) {
  const size_t size = text.size();
  switch (m_Random.Below(16)) {
    case 0:  // flip a bit of a unit, mostly of its low byte
      if (size)
        text[m_Random.Below(size)] ^=
            wchar_t(1u << (m_Random.OneIn(4) ? m_Random.Below(16) : m_Random.Below(8)));
      break;
    case 1:  // overwrite a unit
      if (size) text[m_Random.Below(size)] = InterestingUnit();
      break;
    case 2:
    case 3: {  // insert a token, sometimes many times over (nesting, long runs)
      const std::wstring& token = Token();
      size_t times = m_Random.OneIn(4) ? m_Random.SmallLength(256) : 1;
      if (m_Random.OneIn(64)) times = 1000 + m_Random.Below(20000);
      std::wstring run;
      run.reserve(token.size() * times);
      for (size_t i = 0; i < times && run.size() < m_MaxLength; ++i) run += token;
      text.insert(Position(text), run);
      break;
    }
    case 4:  // delete a range
      if (size) {
        size_t at = m_Random.Below(size);
        text.erase(at, m_Random.SmallLength(size - at));
      }
      break;
    case 5:  // duplicate a range somewhere else
      if (size) {
        size_t at = m_Random.Below(size);
        std::wstring piece = text.substr(at, m_Random.SmallLength(size - at));
        text.insert(Position(text), piece);
      }
      break;
    case 6: {  // splice in a piece of another input
      const std::wstring& donor = Donor();
      if (donor.empty()) break;
      size_t at = m_Random.Below(donor.size());
      text.insert(Position(text), donor, at, m_Random.SmallLength(donor.size() - at));
      break;
    }
    case 7: {  // the front of this input, the back of another
      const std::wstring& donor = Donor();
      size_t cut = Position(text);
      size_t from = m_Random.Below(donor.size() + 1);
      text.erase(cut);
      text.append(donor, from, std::wstring::npos);
      break;
    }
    case 8:  // cut the end off
      if (size) text.erase(m_Random.Below(size));
      break;
    case 9: {  // unpaired surrogates, U+0000, a noncharacter
      static const wchar_t kOdd[] = {0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0, 0xFFFF, 0xFEFF};
      text.insert(Position(text), 1, kOdd[m_Random.Below(sizeof(kOdd) / sizeof(kOdd[0]))]);
      break;
    }
    case 10: {  // replace a run of digits by a number at an edge
      size_t start = size ? m_Random.Below(size) : 0;
      size_t at = text.find_first_of(L"0123456789", start);
      if (at == std::wstring::npos) at = text.find_first_of(L"0123456789");
      const wchar_t* number = kNumbers[m_Random.Below(sizeof(kNumbers) / sizeof(kNumbers[0]))];
      if (at == std::wstring::npos) {
        text.insert(Position(text), number);
        break;
      }
      size_t end = text.find_first_not_of(L"0123456789", at);
      if (at > 0 && text[at - 1] == L'-') --at;
      text.replace(at, (end == std::wstring::npos ? text.size() : end) - at, number);
      break;
    }
    case 11:  // change the case of a letter, or make it another letter
      if (size) {
        wchar_t& c = text[m_Random.Below(size)];
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) c ^= 0x20;
        else c = wchar_t(L'a' + m_Random.Below(26));
      }
      break;
    case 12:  // replace a range by a token
      if (size) {
        size_t at = m_Random.Below(size);
        text.replace(at, m_Random.SmallLength(size - at), Token());
      }
      break;
    case 13: {  // a few random printable characters
      std::wstring run;
      for (size_t i = m_Random.SmallLength(8); i > 0; --i)
        run += wchar_t(0x20 + m_Random.Below(0x5F));
      text.insert(Position(text), run);
      break;
    }
    case 14:  // swap two units (unbalances brackets and quotes)
      if (size >= 2) std::swap(text[m_Random.Below(size)], text[m_Random.Below(size)]);
      break;
    default: {  // wrap a range in a pair of tokens
      if (!size) break;
      size_t at = m_Random.Below(size);
      size_t length = m_Random.SmallLength(size - at);
      text.insert(at + length, Token());
      text.insert(at, Token());
      break;
    }
  }
  if (text.size() > m_MaxLength) text.resize(m_MaxLength);
}
