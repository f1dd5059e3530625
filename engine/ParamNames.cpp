// The names of parameters: the table of shared name blocks, and the generated names
// ("Param" and a number of one process-wide counter) that are kept as their number.
#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/ParamParts.h"
#include "engine/ProbeTable.h"

namespace NQuorvel {

// The one counter of generated names for the whole process; never reset, advanced only by
// CParam::GenerateName. One thread, so no lock.
int32_t g_GeneratedNameCounter = 0;
// Until a name of the generated form is given by name, or the counter wraps, a fresh number
// is larger than every number a parameter holds (numbers only come from the counter, or are
// copied from a parameter that has one), so no sibling can have it and none is searched.
bool g_GeneratedNumbersMayRepeat = false;

// "param" and the number in decimal, as the counter spells it, into a buffer of
// kGeneratedNameMax units; returns the length.
size_t FormatGeneratedName(int32_t number, wchar_t* buffer) {
  wchar_t digits[12];
  size_t count = 0;
  uint32_t magnitude = number < 0 ? 0u - uint32_t(number) : uint32_t(number);
  do {
    digits[count++] = wchar_t(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  std::wmemcpy(buffer, L"param", 5);
  size_t length = 5;
  if (number < 0) buffer[length++] = L'-';
  while (count) buffer[length++] = digits[--count];
  return length;
}

// Whether the lower-case name is one FormatGeneratedName gives, and its number: "param",
// an optional "-", and digits without a leading zero (except "0" itself) within 32 bits.
bool ParseGeneratedName(std::wstring_view lcname, int32_t& number) {
  if (lcname.size() < 6 || lcname.size() > kGeneratedNameMax || lcname.compare(0, 5, L"param") != 0)
    return false;
  size_t i = 5;
  const bool negative = lcname[i] == L'-';
  if (negative) ++i;
  if (i >= lcname.size()) return false;
  if (lcname[i] == L'0' && (negative || i + 1 < lcname.size())) return false;
  uint64_t magnitude = 0;
  for (; i < lcname.size(); ++i) {
    const wchar_t c = lcname[i];
    if (c < L'0' || c > L'9') return false;
    magnitude = magnitude * 10 + uint64_t(c - L'0');
  }
  if (magnitude > (negative ? uint64_t(2147483648u) : uint64_t(INT32_MAX))) return false;
  number = negative ? int32_t(0u - uint32_t(magnitude)) : int32_t(magnitude);
  return true;
}

uint32_t HashText(std::wstring_view text) {
  uint32_t h = 2166136261u;
  for (wchar_t c : text) h = (h ^ CodeUnit(c)) * 16777619u;
  return Mix(h);
}

// Every name block there is, found by its name and lower-case name, so that parameters of
// the same name (the fields of every element a decoder makes, say) share one block. A
// block leaves when its last parameter goes. Never destroyed: parameters may outlive any
// static object.
struct CParam::CNameTable {
  CNameBlock** slots = nullptr;  // mask + 1 slots (ProbeTable.h)
  uint32_t mask = 0;
  uint32_t count = 0;
  // The blocks by id (null where an id is free), and the free ids, taken again first.
  std::vector<CNameBlock*> byId;
  std::vector<uint32_t> freeIds;

  // A name and its lower-case name hash alike when they are the same text; the two kinds of
  // block are told apart in the hash so that they spread.
  static uint32_t Hash(uint32_t hash, bool lowerSame) {
    return hash ^ (lowerSame ? 0u : 0x5BD1E995u);
  }
  static uint32_t Home(const CNameBlock* block) { return Hash(block->hash, block->lowerSame); }

  CNameBlock* Find(std::wstring_view name, std::wstring_view lcname,
                   const CLookupKey& lookup) const {
    if (!slots) return nullptr;
    const bool lowerSame = name == lcname;
    return ProbeFind(slots, mask, Hash(lookup.hash, lowerSame), [&](CNameBlock* block) {
      return block->hash == lookup.hash && block->lowerSame == lowerSame &&
             block->NameView() == name && (lowerSame || block->LowerView() == lcname);
    });
  }

  void Resize(uint32_t size) {
    CNameBlock** old = slots;
    const uint32_t oldSize = old ? mask + 1 : 0;
    slots = NewProbeSlots<CNameBlock>(size);
    mask = size - 1;
    for (uint32_t i = 0; i < oldSize; ++i)
      if (old[i]) ProbePlace(slots, mask, old[i], Home);
    ::operator delete(old);
  }

  void Add(CNameBlock* block) {
    // Kept at most half full.
    if (!slots) Resize(64);
    else if (uint64_t(count + 1) * 2 > uint64_t(mask) + 1) Resize((mask + 1) * 2);
    ProbePlace(slots, mask, block, Home);
    ++count;
    if (freeIds.empty()) {
      block->id = uint32_t(byId.size());
      byId.push_back(block);
    } else {
      block->id = freeIds.back();
      freeIds.pop_back();
      byId[block->id] = block;
    }
    g_NameBlocks = byId.data();
  }

  void Remove(CNameBlock* block) {
    ProbeErase(slots, mask, block, Home);
    --count;
    byId[block->id] = nullptr;
    freeIds.push_back(block->id);
    // Shrunk when an eighth full, so a tree of many names gives its slots back as it goes.
    if (mask + 1 > 64 && uint64_t(count) * 8 < uint64_t(mask) + 1) Resize((mask + 1) / 2);
  }
};

CParam::CNameBlock** CParam::g_NameBlocks = nullptr;

CParam::CNameTable& CParam::Names() {
  static CNameTable* table = new CNameTable;
  return *table;
}

CParam::CNameBlock* CParam::NewNameBlock(std::wstring_view name, std::wstring_view lcname,
                                         const CLookupKey& lookup) {
  CNameTable& names = Names();
  if (CNameBlock* shared = names.Find(name, lcname, lookup)) {
    ++shared->refs;
    return shared;
  }
  const bool lowerSame = name == lcname;
  const size_t units = name.size() + 1 + (lowerSame ? 0 : lcname.size() + 1);
  CNameBlock* block =
      static_cast<CNameBlock*>(::operator new(sizeof(CNameBlock) + units * sizeof(wchar_t)));
  block->refs = 1;
  block->nameLength = uint32_t(name.size());
  block->lowerLength = uint32_t(lcname.size());
  block->hash = lookup.hash;
  block->number = lookup.number;
  block->generatedForm = lookup.generatedForm;
  if (lookup.generatedForm) g_GeneratedNumbersMayRepeat = true;
  block->lowerSame = lowerSame;
  wchar_t* text = block->Name();
  std::wmemcpy(text, name.data(), name.size());
  text[name.size()] = L'\0';
  if (!lowerSame) {
    text += name.size() + 1;
    std::wmemcpy(text, lcname.data(), lcname.size());
    text[lcname.size()] = L'\0';
  }
  names.Add(block);
  return block;
}

void CParam::ReleaseName(CNameBlock* block) {
  if (!block || --block->refs != 0) return;
  Names().Remove(block);
  ::operator delete(block);
}

CParamId CParam::GetKey() const {
  CParamId key;
  key.index = GetIndex();
  if (CNameBlock* block = NameBlock()) {
    key.isIndex = false;
    key.name.assign(block->NameView());
    key.lcname.assign(block->LowerView());
  } else if (m_Parent) {
    wchar_t buffer[kGeneratedNameMax];
    key.lcname.assign(buffer, FormatGeneratedName(Number(), buffer));
    key.name = key.lcname;
    key.name[0] = L'P';
  }
  return key;
}

std::wstring CParam::GetName() const {
  if (CNameBlock* block = NameBlock()) return std::wstring(block->NameView());
  if (!m_Parent) return std::wstring();
  wchar_t buffer[kGeneratedNameMax];
  std::wstring name(buffer, FormatGeneratedName(Number(), buffer));
  name[0] = L'P';
  return name;
}

std::wstring_view CParam::LowerName(wchar_t* buffer) const {
  if (CNameBlock* block = NameBlock()) return block->LowerView();
  if (!m_Parent) return std::wstring_view();
  return std::wstring_view(buffer, FormatGeneratedName(Number(), buffer));
}

uint32_t CParam::NameHash() const {
  CNameBlock* block = NameBlock();
  return block ? block->hash : HashNumber(Number());
}

bool CParam::Matches(const CLookupKey& key) const {
  CNameBlock* block = NameBlock();
  if (!block) return key.generatedForm && Number() == key.number;
  if (key.generatedForm) return block->generatedForm && block->number == key.number;
  return block->hash == key.hash && block->LowerView() == key.text;
}

void CParam::GenerateName(std::wstring& name, std::wstring& lcname) const {
  wchar_t buffer[kGeneratedNameMax];
  lcname.assign(buffer, FormatGeneratedName(FreeGeneratedNumber(), buffer));
  name = lcname;
  name[0] = L'P';
}

}  // namespace NQuorvel
