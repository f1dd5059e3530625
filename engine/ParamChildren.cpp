// The sub-parameters of a parameter: the list in position order, its name index for long
// lists, and finding, adding and taking out children.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ParamParts.h"
#include "engine/ProbeTable.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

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
  ProbePlace(index.table, index.mask, child, IndexHome);
}

void CParam::RebuildIndex(uint32_t slots) {
  CChildList* list = m_Children;
  CChildList::CIndex& index = list->Index();
  ::operator delete(index.table);
  index.table = NewProbeSlots<CParam>(slots);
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
  if (CParam** table = list->Table())
    return ProbeFind(table, list->Index().mask, key.hash,
                     [&key](const CParam* child) { return child->Matches(key); });
  CParam* const* items = list->Items();
  for (int32_t i = 0; i < list->count; ++i)
    if (items[i]->Matches(key)) return items[i];
  return nullptr;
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
  if (CParam** table = list->Table()) ProbeErase(table, list->Index().mask, child, IndexHome);
  std::memmove(items + place, items + place + 1, size_t(list->count - place - 1) * sizeof(CParam*));
  --list->count;
  for (int32_t i = place; i < list->count; ++i) items[i]->SetIndex(i);
  if (list->count == 0) {
    FreeChildList(list);
    m_Children = nullptr;
  }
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

}  // namespace NQuorvel
