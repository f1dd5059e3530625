#include "engine/codecs/MarkupCodecs.h"

#include <cstdint>
#include <cwchar>

namespace NQuorvel {

namespace {

// The entities in no particular order: none can overlap another (each opens with "&" and
// closes with ";" and holds neither inside), and no character that decoding inserts is part
// of one, so a single left-to-right pass gives what the chain of replacements gives.
struct Entity {
  const wchar_t* name;
  size_t length;
  wchar_t character;
};
const Entity kEntities[] = {{L"&amp;", 5, L'&'},
                            {L"&lt;", 4, L'<'},
                            {L"&gt;", 4, L'>'},
                            {L"&quot;", 6, L'"'},
                            {L"&apos;", 6, L'\''}};
const size_t kXmlEntities = 5;
const size_t kHtmlEntities = 4;  // the first four; html has no "&apos;"

// The entity of a character, or null: a table over the first 64 code points, where every
// entity character lies.
inline const Entity* EntityOf(wchar_t c, size_t entityCount) {
  static const signed char kIndex[64] = {
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
      -1, -1, 3,  -1, -1, -1, 0,  4,  -1, -1, -1, -1, -1, -1, -1, -1,  // '"' '&' '\''
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1,  -1, 2,  -1,  // '<' '>'
  };
  if (unsigned(c) >= 64) return nullptr;
  const int e = kIndex[unsigned(c)];
  return e >= 0 && size_t(e) < entityCount ? &kEntities[e] : nullptr;
}

// What each of the first 64 code points becomes: its entity, padded to eight units, or
// length 0 for a character that stays. Copying a whole row whatever the character, then
// advancing by its length, keeps the loop free of branches that depend on the text.
struct Replacement {
  wchar_t text[8];
  size_t length;
};
struct ReplacementTable {
  Replacement rows[64];
  explicit ReplacementTable(size_t entityCount) : rows() {
    for (unsigned c = 0; c < 64; ++c)
      if (const Entity* entity = EntityOf(wchar_t(c), entityCount)) {
        std::wmemcpy(rows[c].text, entity->name, entity->length);
        rows[c].length = entity->length;
      }
  }
};

// Whether one of the UTF-16 units held in a machine word (four on 64 bits, two on 32) is an
// entity's character (the apostrophe only for xml): each candidate is tested for a lane
// equal to it with the usual zero-lane test.
typedef uintptr_t Word;
const size_t kUnitsPerWord = sizeof(Word) / sizeof(wchar_t);
const Word kLanes = Word(~Word(0)) / 0xFFFF, kHighBits = kLanes * 0x8000;
inline bool HasLane(Word units, Word unit) {
  const Word x = units ^ (unit * kLanes);
  return ((x - kLanes) & ~x & kHighBits) != 0;
}
inline bool HasEntityCharacter(Word units, bool xml) {
  bool any =
      HasLane(units, L'&') | HasLane(units, L'<') | HasLane(units, L'>') | HasLane(units, L'"');
  if (xml) any |= HasLane(units, L'\'');
  return any;
}

// Appends the encoding to output (which may not be text), gathered in a buffer on the
// stack so that a short text is one append. False, with output untouched, when no character
// needs an entity.
bool EncodeInto(const std::wstring& text, std::wstring& output, size_t entityCount) {
  static const ReplacementTable xmlTable(kXmlEntities), htmlTable(kHtmlEntities);
  const bool xml = entityCount == kXmlEntities;
  const Replacement* rows = (xml ? xmlTable : htmlTable).rows;
  const size_t n = text.size();
  const wchar_t* in = text.data();
  size_t first = 0;
  for (; first + kUnitsPerWord <= n; first += kUnitsPerWord) {
    Word units;
    __builtin_memcpy(&units, in + first, sizeof units);
    if (HasEntityCharacter(units, xml)) break;
  }
  while (first < n && !EntityOf(in[first], entityCount)) ++first;
  if (first == n) return false;
  output.append(in, first);
  const size_t kRoom = 256;
  wchar_t buffer[kRoom + 8];
  size_t used = 0;
  for (size_t i = first; i < n; ++i) {
    if (used > kRoom) {
      output.append(buffer, used);
      used = 0;
    }
    // A word of characters that need no entity is copied as one.
    if (i + kUnitsPerWord <= n) {
      Word units;
      __builtin_memcpy(&units, in + i, sizeof units);
      if (!HasEntityCharacter(units, xml)) {
        __builtin_memcpy(buffer + used, &units, sizeof units);
        used += kUnitsPerWord;
        i += kUnitsPerWord - 1;
        continue;
      }
    }
    const wchar_t c = in[i];
    const Replacement& row = rows[unsigned(c) < 64 ? unsigned(c) : 0];  // row 0 stays
    __builtin_memcpy(buffer + used, row.text, sizeof row.text);
    buffer[used] = row.length ? row.text[0] : c;
    used += row.length ? row.length : 1;
  }
  output.append(buffer, used);
  return true;
}

void EncodeTo(const std::wstring& text, std::wstring& output, size_t entityCount) {
  if (!EncodeInto(text, output, entityCount)) output += text;
}

// In place: a new text only when an entity is needed.
void Encode(std::wstring& text, size_t entityCount) {
  std::wstring result;
  if (EncodeInto(text, result, entityCount)) text.swap(result);
}

void Decode(std::wstring& text, size_t entityCount) {
  size_t amp = text.find(L'&');
  if (amp == std::wstring::npos) return;
  std::wstring result;
  result.reserve(text.size());
  result.append(text, 0, amp);
  const size_t n = text.size();
  for (size_t i = amp; i < n;) {
    wchar_t c = text[i];
    if (c == L'&') {
      size_t e = 0;
      while (e < entityCount && text.compare(i, kEntities[e].length, kEntities[e].name) != 0) ++e;
      if (e < entityCount) {
        result += kEntities[e].character;
        i += kEntities[e].length;
        continue;
      }
    }
    result += c;
    ++i;
  }
  text.swap(result);
}

}  // namespace

void EncodeXml(std::wstring& text) { Encode(text, kXmlEntities); }
void EncodeHtml(std::wstring& text) { Encode(text, kHtmlEntities); }
void EncodeXmlTo(const std::wstring& text, std::wstring& output) {
  EncodeTo(text, output, kXmlEntities);
}
void EncodeHtmlTo(const std::wstring& text, std::wstring& output) {
  EncodeTo(text, output, kHtmlEntities);
}
void DecodeXml(std::wstring& text) { Decode(text, kXmlEntities); }
void DecodeHtml(std::wstring& text) { Decode(text, kHtmlEntities); }

}  // namespace NQuorvel
