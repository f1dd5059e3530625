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

// Whether one of four UTF-16 units held in a 64-bit word is one of the characters in the
// targets bit set (bits 0 to 63, one per code point): each candidate is tested for a lane
// equal to it with the usual zero-lane test.
const uint64_t kLanes = 0x0001000100010001ull, kHighBits = 0x8000800080008000ull;
inline bool HasLane(uint64_t four, uint64_t unit) {
  const uint64_t x = four ^ (unit * kLanes);
  return ((x - kLanes) & ~x & kHighBits) != 0;
}
inline bool HasEntityCharacter(uint64_t four, uint64_t targets) {
  bool any = HasLane(four, L'&') | HasLane(four, L'<') | HasLane(four, L'>') | HasLane(four, L'"');
  if (targets & (uint64_t(1) << L'\'')) any |= HasLane(four, L'\'');
  return any;
}
const uint64_t kHtmlTargets = (uint64_t(1) << L'&') | (uint64_t(1) << L'<') |
                              (uint64_t(1) << L'>') | (uint64_t(1) << L'"');
const uint64_t kXmlTargets = kHtmlTargets | (uint64_t(1) << L'\'');

// Appends the encoding to output (which may not be text), gathered in a buffer on the
// stack so that a short text is one append. False, with output untouched, when no character
// needs an entity.
bool EncodeInto(const std::wstring& text, std::wstring& output, size_t entityCount) {
  static const ReplacementTable xmlTable(kXmlEntities), htmlTable(kHtmlEntities);
  const Replacement* rows = (entityCount == kXmlEntities ? xmlTable : htmlTable).rows;
  const size_t n = text.size();
  const wchar_t* in = text.data();
  const uint64_t targets = entityCount == kXmlEntities ? kXmlTargets : kHtmlTargets;
  size_t first = 0;
  for (; first + 4 <= n; first += 4) {
    uint64_t four;
    __builtin_memcpy(&four, in + first, sizeof four);
    if (HasEntityCharacter(four, targets)) break;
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
    // Four characters that need no entity are copied as one.
    if (i + 4 <= n) {
      uint64_t four;
      __builtin_memcpy(&four, in + i, sizeof four);
      if (!HasEntityCharacter(four, targets)) {
        __builtin_memcpy(buffer + used, &four, sizeof four);
        used += 4;
        i += 3;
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
