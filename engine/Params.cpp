#include "engine/Params.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "engine/TextUtils.h"

namespace NQuorvel {

namespace {

// The one counter of generated names for the whole process; never reset, advanced only by
// CParam::GenerateName. One thread, so no lock.
int32_t g_GeneratedNameCounter = 0;
// Until a name of the generated form is given by name, or the counter wraps, a fresh number
// is larger than every number a parameter holds (numbers only come from the counter, or are
// copied from a parameter that has one), so no sibling can have it and none is searched.
bool g_GeneratedNumbersMayRepeat = false;

// The longest lower-case generated name: "param-2147483648".
const size_t kGeneratedNameMax = 16;

inline unsigned CodeUnit(wchar_t c) { return unsigned(uint16_t(c)); }

bool LessCodeUnits(std::wstring_view a, std::wstring_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return CodeUnit(a[i]) < CodeUnit(b[i]);
  return a.size() < b.size();
}

// The value order of LessCodeUnits on ToLowerCopy of both texts, folding as it goes; for
// single scans, where folded copies of every value would only cost memory.
bool LessFoldedCodeUnits(const std::wstring& a, const std::wstring& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const wchar_t ca = FoldLowerAZ(a[i]), cb = FoldLowerAZ(b[i]);
    if (ca != cb) return CodeUnit(ca) < CodeUnit(cb);
  }
  return a.size() < b.size();
}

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

uint32_t HashText(std::wstring_view text) {
  uint32_t h = 2166136261u;
  for (wchar_t c : text) h = (h ^ CodeUnit(c)) * 16777619u;
  return Mix(h);
}

}  // namespace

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

// Every name block there is, found by its name and lower-case name, so that parameters of
// the same name (the fields of every element a decoder makes, say) share one block. A
// block leaves when its last parameter goes. Never destroyed: parameters may outlive any
// static object.
struct CParam::CNameTable {
  CNameBlock** slots = nullptr;  // mask + 1 slots, a power of two, probed linearly
  uint32_t mask = 0;
  uint32_t count = 0;
  // The blocks by id (null where an id is free), and the free ids, taken again first.
  std::vector<CNameBlock*> byId;
  std::vector<uint32_t> freeIds;

  static uint32_t Home(const CNameBlock* block, uint32_t mask) {
    return (block->hash ^ (block->lowerSame ? 0u : 0x5BD1E995u)) & mask;
  }

  CNameBlock* Find(std::wstring_view name, std::wstring_view lcname,
                   const CLookupKey& lookup) const {
    if (!slots) return nullptr;
    const bool lowerSame = name == lcname;
    uint32_t slot = (lookup.hash ^ (lowerSame ? 0u : 0x5BD1E995u)) & mask;
    while (CNameBlock* block = slots[slot]) {
      if (block->hash == lookup.hash && block->lowerSame == lowerSame &&
          block->NameView() == name && (lowerSame || block->LowerView() == lcname))
        return block;
      slot = (slot + 1) & mask;
    }
    return nullptr;
  }

  void Place(CNameBlock* block) {
    uint32_t slot = Home(block, mask);
    while (slots[slot]) slot = (slot + 1) & mask;
    slots[slot] = block;
  }

  void Resize(uint32_t size) {
    CNameBlock** old = slots;
    const uint32_t oldSize = old ? mask + 1 : 0;
    slots = static_cast<CNameBlock**>(::operator new(size_t(size) * sizeof(CNameBlock*)));
    std::memset(slots, 0, size_t(size) * sizeof(CNameBlock*));
    mask = size - 1;
    for (uint32_t i = 0; i < oldSize; ++i)
      if (old[i]) Place(old[i]);
    ::operator delete(old);
  }

  void Add(CNameBlock* block) {
    // Kept at most half full.
    if (!slots) Resize(64);
    else if (uint64_t(count + 1) * 2 > uint64_t(mask) + 1) Resize((mask + 1) * 2);
    Place(block);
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
    uint32_t hole = Home(block, mask);
    while (slots[hole] != block) hole = (hole + 1) & mask;
    // As in the children's index: later entries that would no longer be reached move back.
    uint32_t next = (hole + 1) & mask;
    while (CNameBlock* moved = slots[next]) {
      const uint32_t home = Home(moved, mask);
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        slots[hole] = moved;
        hole = next;
      }
      next = (next + 1) & mask;
    }
    slots[hole] = nullptr;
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

CParam::CParam() : m_Parent(nullptr), m_Children(nullptr), m_Name(0), m_Place(0) {}

CParam::CParam(const CParam& source)
    : m_Parent(nullptr), m_Children(nullptr), m_Name(0), m_Place(0) {
  CopySubtreeFrom(source);
}

CParam& CParam::operator=(const CParam& source) {
  if (&source != this) CopyFrom(source);
  return *this;
}

// Nothing in a parameter needs more than pointer alignment, so its blocks are packed at 8.
static_assert(alignof(CParam) <= 8, "parameter blocks are aligned to 8");
static_assert(sizeof(CParam) == 2 * sizeof(void*) + sizeof(std::wstring) + 8,
              "a parameter is its parent, children, value, name and place");

inline CParam::CNameBlock* CParam::NameBlock() const {
  return (m_Place & kNamed) ? g_NameBlocks[m_Name] : nullptr;
}

void CParam::SetName(CNameBlock* block, int32_t number) {
  if (block) {
    m_Name = block->id;
    m_Place |= kNamed;
  } else {
    m_Name = uint32_t(number);
    m_Place &= ~kNamed;
  }
}

void* CParam::operator new(size_t size) {
  if (size == sizeof(CParam)) return CBlockPool<PooledSizeAlign8(sizeof(CParam))>::Allocate();
  return ::operator new(size);
}

void CParam::operator delete(void* block, size_t size) {
  if (size == sizeof(CParam)) CBlockPool<PooledSizeAlign8(sizeof(CParam))>::Free(block);
  else ::operator delete(block);
}

CParam::~CParam() {
  // A detached leaf holds nothing a qualifier finds or a snapshot lists but itself.
  BeginEdit(m_Parent || m_Children ? ParamEditRemoval : ParamEditValue);
  if (m_Parent) {
    m_Parent->RemoveChild(this);
    m_Parent = nullptr;
  }
  DropChildren();
  ReleaseName(NameBlock());
  SetName(nullptr, 0);
}

void CParam::SetValue(int32_t value) {
  BeginEdit(ParamEditValue);
  m_Value = IntToText(value);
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

std::vector<CParam*> CParam::GetChildren() const {
  if (!m_Children) return std::vector<CParam*>();
  CParam* const* items = m_Children->Items();
  return std::vector<CParam*>(items, items + m_Children->count);
}

// Lists of up to kIndexedAbove slots, the most common, come from block pools of their exact
// size; longer ones, with their index header in front, from the heap.
namespace {

template <size_t Slots>
constexpr size_t ShortListSize() {
  return PooledSizeAlign8(2 * sizeof(int32_t) + Slots * sizeof(void*));
}

template <size_t Slots>
void* TakeShortList() {
  return CBlockPool<ShortListSize<Slots>()>::Allocate();
}

template <size_t Slots>
void GiveShortList(void* block) {
  CBlockPool<ShortListSize<Slots>()>::Free(block);
}

typedef void* (*TakeList)();
typedef void (*GiveList)(void*);
const TakeList kTakeShort[] = {TakeShortList<1>, TakeShortList<2>, TakeShortList<3>,
                               TakeShortList<4>, TakeShortList<5>, TakeShortList<6>,
                               TakeShortList<7>, TakeShortList<8>};
const GiveList kGiveShort[] = {GiveShortList<1>, GiveShortList<2>, GiveShortList<3>,
                               GiveShortList<4>, GiveShortList<5>, GiveShortList<6>,
                               GiveShortList<7>, GiveShortList<8>};

}  // namespace

void* CParam::AllocateList(int32_t capacity) {
  static_assert(sizeof(kTakeShort) / sizeof(kTakeShort[0]) == size_t(kIndexedAbove),
                "one pool per short list size");
  if (capacity <= kIndexedAbove) {
    CChildList* list = static_cast<CChildList*>(kTakeShort[capacity - 1]());
    list->capacity = capacity;
    return list;
  }
  const size_t size =
      sizeof(CChildList::CIndex) + sizeof(CChildList) + size_t(capacity) * sizeof(CParam*);
  char* block = static_cast<char*>(::operator new(size));
  CChildList* list = reinterpret_cast<CChildList*>(block + sizeof(CChildList::CIndex));
  list->capacity = capacity;
  list->Index().table = nullptr;
  list->Index().mask = 0;
  return list;
}

void CParam::FreeList(CChildList* list) {
  if (!list->HasIndex()) kGiveShort[list->capacity - 1](list);
  else ::operator delete(&list->Index());
}

void CParam::FreeChildList(CChildList* list) {
  if (!list) return;
  ::operator delete(list->Table());
  FreeList(list);
}

void CParam::EnsureCapacity(int32_t count) {
  if (m_Children && m_Children->capacity >= count) return;
  int32_t capacity = m_Children ? m_Children->capacity : 0;
  capacity = capacity < 2 ? 2 : capacity;
  while (capacity < count) capacity = capacity > INT32_MAX / 2 ? INT32_MAX : capacity * 2;
  MoveChildren(capacity);
}

void CParam::ReserveChildren(int32_t count) {
  if (count <= 0 || (m_Children && m_Children->capacity >= count)) return;
  MoveChildren(count);
}

void CParam::FitChildren() {
  if (!m_Children || m_Children->capacity == m_Children->count) return;
  if (m_Children->count > 0) {
    MoveChildren(m_Children->count);
  } else {
    FreeChildList(m_Children);
    m_Children = nullptr;
  }
}

void CParam::MoveChildren(int32_t capacity) {
  CChildList* old = m_Children;
  const int32_t count = old ? old->count : 0;
  CChildList* list = static_cast<CChildList*>(AllocateList(capacity));
  list->count = count;
  if (old) {
    std::memcpy(list->Items(), old->Items(), size_t(count) * sizeof(CParam*));
    CParam** table = old->Table();
    if (table && list->HasIndex()) {
      list->Index() = old->Index();
    } else {
      ::operator delete(table);
    }
    FreeList(old);
  }
  m_Children = list;
}

void CParam::IndexChild(CParam* child) {
  CChildList::CIndex& index = m_Children->Index();
  uint32_t slot = child->NameHash() & index.mask;
  while (index.table[slot]) slot = (slot + 1) & index.mask;
  index.table[slot] = child;
}

void CParam::RebuildIndex(uint32_t slots) {
  CChildList* list = m_Children;
  CChildList::CIndex& index = list->Index();
  ::operator delete(index.table);
  index.table = static_cast<CParam**>(::operator new(size_t(slots) * sizeof(CParam*)));
  std::memset(index.table, 0, size_t(slots) * sizeof(CParam*));
  index.mask = slots - 1;
  CParam** items = list->Items();
  for (int32_t i = 0; i < list->count; ++i) IndexChild(items[i]);
}

CParam* CParam::Lookup(const CLookupKey& key) const {
  CChildList* list = m_Children;
  if (!list) return nullptr;
  // The index is built for the first lookup in a long list (copies that are only walked
  // never need one), then kept up to date until the list is cleared or copied over.
  if (list->count > kIndexedAbove && !list->Index().table) {
    uint32_t slots = 32;
    while (slots < uint32_t(list->count) * 2) slots *= 2;
    const_cast<CParam*>(this)->RebuildIndex(slots);
  }
  if (CParam** table = list->Table()) {
    const uint32_t mask = list->Index().mask;
    uint32_t slot = key.hash & mask;
    while (CParam* child = table[slot]) {
      if (child->Matches(key)) return child;
      slot = (slot + 1) & mask;
    }
    return nullptr;
  }
  CParam* const* items = list->Items();
  for (int32_t i = 0; i < list->count; ++i)
    if (items[i]->Matches(key)) return items[i];
  return nullptr;
}

void CParam::GenerateName(std::wstring& name, std::wstring& lcname) const {
  wchar_t buffer[kGeneratedNameMax];
  lcname.assign(buffer, FormatGeneratedName(FreeGeneratedNumber(), buffer));
  name = lcname;
  name[0] = L'P';
}

int32_t CParam::FreeGeneratedNumber() const {
  for (;;) {
    // Wraps around instead of overflowing; a run would need 2^32 names to get there.
    if (g_GeneratedNameCounter == INT32_MAX) {
      g_GeneratedNameCounter = INT32_MIN;
      g_GeneratedNumbersMayRepeat = true;
    } else {
      ++g_GeneratedNameCounter;
    }
    if (!g_GeneratedNumbersMayRepeat || !Lookup(CLookupKey(g_GeneratedNameCounter)))
      return g_GeneratedNameCounter;
  }
}

CParam* CParam::InsertNewChild(size_t place, CNameBlock* name, int32_t number) {
  BeginEdit(ParamEditStructure);
  const int32_t count = GetChildCount();
  EnsureCapacity(count + 1);
  CParam* child = new CParam;
  child->m_Parent = this;
  child->SetName(name, number);
  child->SetIndex(int32_t(place));
  CChildList* list = m_Children;
  CParam** items = list->Items();
  std::memmove(items + place + 1, items + place, (size_t(count) - place) * sizeof(CParam*));
  items[place] = child;
  list->count = count + 1;
  // Only the children behind the new one move; an append renumbers nothing.
  for (int32_t i = int32_t(place) + 1; i <= count; ++i) items[i]->SetIndex(i);
  if (list->Table()) {
    // Kept at most half full, so probes stay short.
    if (uint64_t(list->count) * 2 > uint64_t(list->Index().mask) + 1)
      RebuildIndex((list->Index().mask + 1) * 2);
    else IndexChild(child);
  }
  return child;
}

void CParam::RemoveChild(CParam* child) {
  CChildList* list = m_Children;
  CParam** items = list->Items();
  const int32_t place = child->GetIndex();
  if (CParam** table = list->Table()) {
    // Linear probing: the entries after the freed slot that would no longer be reached are
    // moved back, so no marker of deleted entries is needed.
    const uint32_t mask = list->Index().mask;
    uint32_t hole = child->NameHash() & mask;
    while (table[hole] != child) hole = (hole + 1) & mask;
    uint32_t next = (hole + 1) & mask;
    while (CParam* moved = table[next]) {
      const uint32_t home = moved->NameHash() & mask;
      // Moved back when its home is not in the cyclic range (hole, next].
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        table[hole] = moved;
        hole = next;
      }
      next = (next + 1) & mask;
    }
    table[hole] = nullptr;
  }
  std::memmove(items + place, items + place + 1, size_t(list->count - place - 1) * sizeof(CParam*));
  --list->count;
  for (int32_t i = place; i < list->count; ++i) items[i]->SetIndex(i);
  if (list->count == 0) {
    FreeChildList(list);
    m_Children = nullptr;
  }
}

CParam* CParam::AddGenerated(size_t place) {
  return InsertNewChild(place, nullptr, FreeGeneratedNumber());
}

CParam* CParam::AddChild() { return AddGenerated(size_t(GetChildCount())); }

CParam* CParam::AddChild(const CParamId& key) {
  const int64_t count = GetChildCount();
  if (key.isIndex) {
    // A position never gives its own text as a name.
    int64_t place = key.index < 0 ? int64_t(key.index) + count : int64_t(key.index);
    return AddGenerated(size_t(std::max<int64_t>(0, std::min(place, count))));
  }
  const CLookupKey lookup(key.lcname);
  if (Lookup(lookup)) return AddGenerated(size_t(count));
  return InsertNewChild(size_t(count), NewNameBlock(key.name, key.lcname, lookup), 0);
}

CParam* CParam::ChildAt(int64_t position) const {
  const int64_t count = GetChildCount();
  if (position < 0) position += count;
  return (position >= 0 && position < count) ? m_Children->Items()[size_t(position)] : nullptr;
}

const CParam* CParam::FindChildByLowerName(std::wstring_view lcname) const {
  return Lookup(CLookupKey(lcname));
}

CParam* CParam::FindChildByLowerName(std::wstring_view lcname) {
  return Lookup(CLookupKey(lcname));
}

CParam* CParam::GetChildAt(int32_t position, bool create) {
  if (CParam* child = ChildAt(position)) return child;
  if (!create) return nullptr;
  const int64_t count = GetChildCount();
  return AddGenerated(position < 0 && int64_t(position) + count < 0 ? 0 : size_t(count));
}

CParam* CParam::FindChild(const CParamId& key, bool create) {
  if (key.isIndex) return GetChildAt(key.index, create);
  const CLookupKey lookup(key.lcname);
  if (CParam* found = Lookup(lookup)) return found;
  return create ? InsertNewChild(size_t(GetChildCount()),
                                 NewNameBlock(key.name, key.lcname, lookup), 0)
                : nullptr;
}

CParam* CParam::FindChildByName(const std::wstring& name, bool create) {
  return FindOrAddByName(name, create);
}

CParam* CParam::FindChildByName(const wchar_t* name, bool create) {
  return FindOrAddByName(std::wstring_view(name ? name : L""), create);
}

CParam* CParam::FindOrAddByName(std::wstring_view name, bool create) {
  CFoldedName lcname(name);
  const CLookupKey lookup(lcname.View());
  if (CParam* found = Lookup(lookup)) return found;
  if (!create) return nullptr;
  return InsertNewChild(size_t(GetChildCount()), NewNameBlock(name, lcname.View(), lookup), 0);
}

const CParam* CParam::GetChildAt(int32_t position) const { return ChildAt(position); }

const CParam* CParam::FindChild(const CParamId& key) const {
  return key.isIndex ? ChildAt(key.index) : Lookup(CLookupKey(key.lcname));
}

const CParam* CParam::FindChildByName(const std::wstring& name) const {
  CFoldedName lcname(name);
  return Lookup(CLookupKey(lcname.View()));
}

std::wstring CParam::GetChildValue(int32_t position) const {
  const CParam* child = GetChildAt(position);
  return child ? child->m_Value : std::wstring();
}

std::wstring CParam::GetChildValue(const CParamId& key) const {
  const CParam* child = FindChild(key);
  return child ? child->m_Value : std::wstring();
}

std::wstring CParam::GetChildValue(const std::wstring& name) const {
  const CParam* child = FindChildByName(name);
  return child ? child->m_Value : std::wstring();
}

std::wstring CParam::GetChildValue(const wchar_t* name) const {
  CFoldedName lcname(std::wstring_view(name ? name : L""));
  const CParam* child = Lookup(CLookupKey(lcname.View()));
  return child ? child->m_Value : std::wstring();
}

CParam* CParam::FirstChild(ESortOrder order) const {
  const int32_t count = GetChildCount();
  if (count == 0) return nullptr;
  CParam* const* items = m_Children->Items();
  CParam* first = items[0];
  if (order == SortOrderName) {
    wchar_t firstBuffer[kGeneratedNameMax], buffer[kGeneratedNameMax];
    std::wstring_view firstName = first->LowerName(firstBuffer);
    for (int32_t i = 1; i < count; ++i) {
      const std::wstring_view name = items[i]->LowerName(buffer);
      if (LessCodeUnits(name, firstName)) {
        first = items[i];
        firstName = first->LowerName(firstBuffer);
      }
    }
  } else if (order == SortOrderValue) {
    // Strictly lower only, so the earliest of equal values wins.
    for (int32_t i = 1; i < count; ++i)
      if (LessFoldedCodeUnits(items[i]->m_Value, first->m_Value)) first = items[i];
  }
  return first;
}

std::wstring CParam::FirstChildValue(ESortOrder order) const {
  const CParam* first = FirstChild(order);
  return first ? first->m_Value : std::wstring();
}

std::vector<CParam*> CParam::SortedChildren(ESortOrder order, bool descending) const {
  std::vector<CParam*> sorted = GetChildren();
  const size_t count = sorted.size();
  if (order == SortOrderName && count > 1) {
    // Generated names are spelled out once into one buffer. The sort compares a number
    // made of the three units after the prefix all names share (each unit + 1, 0 past the
    // end, so the numbers order as the texts do) and the texts only where those are equal.
    // lcnames are unique, so any sort gives the one order.
    struct CKeyed {
      uint64_t head;
      std::wstring_view name;
      CParam* child;
    };
    size_t generated = 0;
    for (const CParam* child : sorted) generated += child->NameBlock() ? 0 : 1;
    std::vector<wchar_t> spelled(generated * kGeneratedNameMax);
    std::vector<CKeyed> keyed;
    keyed.reserve(count);
    wchar_t* next = spelled.data();
    for (CParam* child : sorted) {
      if (CNameBlock* block = child->NameBlock()) {
        keyed.push_back({0, block->LowerView(), child});
      } else {
        keyed.push_back({0, child->LowerName(next), child});
        next += kGeneratedNameMax;
      }
    }
    const std::wstring_view first = keyed.front().name;
    size_t prefix = first.size();
    for (const CKeyed& entry : keyed) {
      size_t same = 0;
      const size_t most = std::min(prefix, entry.name.size());
      while (same < most && entry.name[same] == first[same]) ++same;
      prefix = same;
    }
    for (CKeyed& entry : keyed) {
      uint64_t head = 0;
      for (size_t i = prefix; i < prefix + 3; ++i)
        head = (head << 17) | (i < entry.name.size() ? uint64_t(CodeUnit(entry.name[i])) + 1 : 0);
      entry.head = head;
    }
    std::sort(keyed.begin(), keyed.end(), [prefix](const CKeyed& a, const CKeyed& b) {
      if (a.head != b.head) return a.head < b.head;
      return LessCodeUnits(a.name.substr(prefix), b.name.substr(prefix));
    });
    for (size_t i = 0; i < count; ++i) sorted[i] = keyed[i].child;
  } else if (order == SortOrderValue && count > 1) {
    // Each value with a letter A-Z is folded once, all into one buffer, and the others are
    // compared where they are; the sort moves only places, and being stable it keeps equal
    // values in position order.
    auto needsFolding = [](const std::wstring& value) {
      for (wchar_t c : value)
        if (c >= L'A' && c <= L'Z') return true;
      return false;
    };
    size_t foldedUnits = 0;
    for (const CParam* child : sorted)
      if (needsFolding(child->m_Value)) foldedUnits += child->m_Value.size();
    std::vector<wchar_t> folded(foldedUnits);
    std::vector<std::wstring_view> keys;
    keys.reserve(count);
    wchar_t* next = folded.data();
    for (const CParam* child : sorted) {
      const std::wstring& value = child->m_Value;
      if (!needsFolding(value)) {
        keys.emplace_back(value);
        continue;
      }
      for (size_t i = 0; i < value.size(); ++i) next[i] = FoldLowerAZ(value[i]);
      keys.emplace_back(next, value.size());
      next += value.size();
    }
    std::vector<size_t> places(count);
    for (size_t i = 0; i < count; ++i) places[i] = i;
    std::stable_sort(places.begin(), places.end(),
                     [&keys](size_t a, size_t b) { return LessCodeUnits(keys[a], keys[b]); });
    const std::vector<CParam*> byPosition(sorted);
    for (size_t i = 0; i < count; ++i) sorted[i] = byPosition[places[i]];
  }
  if (descending) std::reverse(sorted.begin(), sorted.end());
  return sorted;
}

void CParam::SortChildren(ESortOrder order, bool descending) {
  if (!GetChildCount()) return;
  BeginEdit(ParamEditStructure);
  const std::vector<CParam*> sorted = SortedChildren(order, descending);
  CParam** items = m_Children->Items();
  for (size_t i = 0; i < sorted.size(); ++i) {
    items[i] = sorted[i];
    items[i]->SetIndex(int32_t(i));
  }
}

void CParam::DeleteTree(CParam* root) {
  std::vector<CParam*> pending(1, root);
  while (!pending.empty()) {
    CParam* param = pending.back();
    pending.pop_back();
    // Detached and emptied first, so its destructor touches no other parameter.
    param->m_Parent = nullptr;
    if (CChildList* list = param->m_Children) {
      pending.insert(pending.end(), list->Items(), list->Items() + list->count);
      FreeChildList(list);
      param->m_Children = nullptr;
    }
    delete param;
  }
}

void CParam::ClearChildren() {
  if (!m_Children) return;
  BeginEdit(ParamEditRemoval);
  DropChildren();
}

void CParam::DropChildren() {
  CChildList* list = m_Children;
  if (!list) return;
  m_Children = nullptr;
  CParam** items = list->Items();
  for (int32_t i = 0; i < list->count; ++i) {
    CParam* child = items[i];
    child->m_Parent = nullptr;
    if (child->m_Children) {
      DeleteTree(child);
    } else {
      delete child;
    }
  }
  FreeChildList(list);
}

void CParam::Clear() {
  ClearChildren();
  BeginEdit(ParamEditValue);
  m_Value.clear();
}

void CParam::CopySubtreeFrom(const CParam& source) {
  if (source.GetChildCount() == 0) {  // a single value, as loops copy it once per pass
    DropChildren();
    m_Value = source.m_Value;
    return;
  }
  // Level by level, the parameters already there take the copies' places, so a loop that
  // copies lists of the same shape again and again reuses their blocks and value buffers.
  std::vector<std::pair<const CParam*, CParam*> > pending;
  pending.emplace_back(&source, this);
  while (!pending.empty()) {
    const CParam* from = pending.back().first;
    CParam* to = pending.back().second;
    pending.pop_back();
    to->m_Value = from->m_Value;
    const CChildList* fromList = from->m_Children;
    if (from->GetChildCount() == 0) {
      to->DropChildren();
      continue;
    }
    if (CChildList* old = to->m_Children) {
      // Children beyond the source's count go; the rest are reused.
      CParam** items = old->Items();
      while (old->count > fromList->count) {
        CParam* extra = items[--old->count];
        extra->m_Parent = nullptr;
        DeleteTree(extra);
      }
      if (old->HasIndex()) {
        ::operator delete(old->Index().table);
        old->Index().table = nullptr;
        old->Index().mask = 0;
      }
    }
    to->ReserveChildren(fromList->count);
    CChildList* toList = to->m_Children;
    CParam* const* fromItems = fromList->Items();
    CParam** toItems = toList->Items();
    for (int32_t i = 0; i < fromList->count; ++i) {
      const CParam* fromChild = fromItems[i];
      CParam* toChild;
      if (i < toList->count) {
        toChild = toItems[i];
        ReleaseName(toChild->NameBlock());
      } else {
        toChild = new CParam;
        toChild->m_Parent = to;
        toItems[i] = toChild;
        toList->count = i + 1;
      }
      CNameBlock* name = fromChild->NameBlock();
      if (name) ++name->refs;
      toChild->SetName(name, fromChild->Number());
      toChild->SetIndex(i);
      if (fromChild->GetChildCount()) {
        pending.emplace_back(fromChild, toChild);
      } else {
        toChild->DropChildren();
        toChild->m_Value = fromChild->m_Value;
      }
    }
  }
}

bool CParam::OverlapsWith(const CParam& other) const {
  if (&other == this) return true;
  for (const CParam* p = other.m_Parent; p; p = p->m_Parent)
    if (p == this) return true;
  for (const CParam* p = m_Parent; p; p = p->m_Parent)
    if (p == &other) return true;
  return false;
}

void CParam::CopyFrom(const CParam& source) {
  if (!m_Children && !source.m_Children) {
    // Leaf to leaf, as a loop variable takes each item: neither can hold the other.
    BeginEdit(ParamEditValue);
    if (&source != this) m_Value = source.m_Value;
    return;
  }
  BeginEdit(ParamEditRemoval);
  if (!OverlapsWith(source)) {
    CopySubtreeFrom(source);
    return;
  }
  // Clearing this parameter would delete (part of) the source, or copying would walk into
  // the copies being made: copy into a detached parameter first and move its content here.
  CParam copy(source);
  Clear();
  m_Value.swap(copy.m_Value);
  std::swap(m_Children, copy.m_Children);
  if (m_Children) {
    CParam** items = m_Children->Items();
    for (int32_t i = 0; i < m_Children->count; ++i) items[i]->m_Parent = this;
  }
}

bool CParams::Find(const CParamPath& path, CParam*& param, bool create) {
  param = nullptr;
  if (path.empty()) return false;
  CParam* current = &m_Root;
  for (const CParamId& component : path) {
    current = current->FindChild(component, create);
    if (!current) return false;
  }
  param = current;
  return true;
}

bool CParams::Exists(const CParamPath& path) const {
  if (path.empty()) return false;
  const CParam* current = &m_Root;
  for (const CParamId& component : path) {
    current = current->FindChild(component);
    if (!current) return false;
  }
  return true;
}

void CParams::Unset(const CParamPath& path) {
  CParam* param = nullptr;
  if (Find(path, param, false)) delete param;
}

}  // namespace NQuorvel
