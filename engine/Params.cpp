#include "engine/Params.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "engine/TextUtils.h"

namespace NQuorvel {

namespace {

// The one counter of generated names for the whole process; never reset, advanced only by
// CParam::GenerateName. One thread, so no lock.
int32_t g_GeneratedNameCounter = 0;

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

}  // namespace

bool CParam::CLowerNameLess::operator()(std::wstring_view a, std::wstring_view b) const {
  return LessCodeUnits(a, b);
}

CParam::CParam() : m_Parent(nullptr) {}

CParam::CParam(const CParam& source) : m_Parent(nullptr) { CopySubtreeFrom(source); }

CParam& CParam::operator=(const CParam& source) {
  if (&source != this) CopyFrom(source);
  return *this;
}

void* CParam::operator new(size_t size) {
  if (size == sizeof(CParam)) return CBlockPool<PooledSize(sizeof(CParam))>::Allocate();
  return ::operator new(size);
}

void CParam::operator delete(void* block, size_t size) {
  if (size == sizeof(CParam)) CBlockPool<PooledSize(sizeof(CParam))>::Free(block);
  else ::operator delete(block);
}

CParam::~CParam() {
  BeforeEdit(true);
  if (m_Parent) {
    m_Parent->RemoveChild(m_Key);
    m_Parent = nullptr;
  }
  m_ChildrenByName.clear();
  DeleteTrees(m_Children);
}

void CParam::SetValue(int32_t value) {
  BeforeEdit(false);
  m_Value = IntToText(value);
}

void CParam::GenerateName(std::wstring& name, std::wstring& lcname) const {
  FreeGeneratedName(name, lcname);
}

CParam::CNameMap::const_iterator CParam::FreeGeneratedName(std::wstring& name,
                                                           std::wstring& lcname) const {
  for (;;) {
    // Wraps around instead of overflowing; a run would need 2^32 names to get there.
    g_GeneratedNameCounter =
        g_GeneratedNameCounter == INT32_MAX ? INT32_MIN : g_GeneratedNameCounter + 1;
    // "param" and the number in decimal, formatted here: this runs once per new parameter.
    wchar_t text[5 + 12];
    wchar_t* end = text + sizeof(text) / sizeof(text[0]);
    wchar_t* digits = end;
    uint32_t magnitude = g_GeneratedNameCounter < 0 ? 0u - uint32_t(g_GeneratedNameCounter)
                                                    : uint32_t(g_GeneratedNameCounter);
    do {
      *--digits = wchar_t(L'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (g_GeneratedNameCounter < 0) *--digits = L'-';
    wchar_t* start = digits - 5;
    std::wmemcpy(start, L"param", 5);
    const std::wstring_view candidate(start, size_t(end - start));
    CNameMap::const_iterator place = m_ChildrenByName.lower_bound(candidate);
    if (place == m_ChildrenByName.end() || place->first != candidate) {
      lcname.assign(candidate);
      name.assign(candidate);
      name[0] = L'P';
      return place;
    }
  }
}

CParam* CParam::InsertNewChild(CParamId key, size_t place, CNameMap::const_iterator nameHint) {
  BeforeEdit(false);
  CParam* child = new CParam;
  child->m_Parent = this;
  child->m_Key = std::move(key);
  child->m_Key.index = int32_t(place);
  m_ChildrenByName.emplace_hint(nameHint, child->m_Key.lcname, child);
  m_Children.insert(m_Children.begin() + place, child);
  // Only the children behind the new one move; an append renumbers nothing.
  for (size_t i = place + 1; i < m_Children.size(); ++i) m_Children[i]->m_Key.index = int32_t(i);
  return child;
}

void CParam::RemoveChild(const CParamId& key) {
  const size_t place = size_t(key.index);
  m_ChildrenByName.erase(key.lcname);
  m_Children.erase(m_Children.begin() + place);
  for (size_t i = place; i < m_Children.size(); ++i) m_Children[i]->m_Key.index = int32_t(i);
}

CParam* CParam::AddGenerated(size_t place) {
  CParamId key;
  CNameMap::const_iterator hint = FreeGeneratedName(key.name, key.lcname);
  return InsertNewChild(std::move(key), place, hint);
}

CParam* CParam::AddChild() { return AddGenerated(m_Children.size()); }

CParam* CParam::AddChild(const CParamId& key) {
  const int64_t count = int64_t(m_Children.size());
  if (key.isIndex) {
    // A position never gives its own text as a name.
    int64_t place = key.index < 0 ? int64_t(key.index) + count : int64_t(key.index);
    return AddGenerated(size_t(std::max<int64_t>(0, std::min(place, count))));
  }
  CNameMap::const_iterator hint = m_ChildrenByName.lower_bound(key.lcname);
  if (hint != m_ChildrenByName.end() && hint->first == key.lcname)
    return AddGenerated(size_t(count));
  return InsertNewChild(key, size_t(count), hint);
}

CParam* CParam::ChildAt(int64_t position) const {
  const int64_t count = int64_t(m_Children.size());
  if (position < 0) position += count;
  return (position >= 0 && position < count) ? m_Children[size_t(position)] : nullptr;
}

const CParam* CParam::FindChildByLowerName(std::wstring_view lcname) const {
  CNameMap::const_iterator it = m_ChildrenByName.find(lcname);
  return it == m_ChildrenByName.end() ? nullptr : it->second;
}

CParam* CParam::FindChildByLowerName(std::wstring_view lcname) {
  CNameMap::const_iterator it = m_ChildrenByName.find(lcname);
  return it == m_ChildrenByName.end() ? nullptr : it->second;
}

CParam* CParam::ChildByLowerName(const std::wstring& lcname) const {
  CNameMap::const_iterator it = m_ChildrenByName.find(lcname);
  return it == m_ChildrenByName.end() ? nullptr : it->second;
}

CParam* CParam::GetChildAt(int32_t position, bool create) {
  if (CParam* child = ChildAt(position)) return child;
  if (!create) return nullptr;
  return AddGenerated(position < 0 && int64_t(position) + int64_t(m_Children.size()) < 0
                          ? 0
                          : m_Children.size());
}

CParam* CParam::FindChild(const CParamId& key, bool create) {
  if (key.isIndex) return GetChildAt(key.index, create);
  CNameMap::const_iterator place = m_ChildrenByName.lower_bound(key.lcname);
  if (place != m_ChildrenByName.end() && place->first == key.lcname) return place->second;
  return create ? InsertNewChild(key, m_Children.size(), place) : nullptr;
}

CParam* CParam::FindChildByName(const std::wstring& name, bool create) {
  return FindChild(CParamId::ForName(name), create);
}

CParam* CParam::FindChildByName(const wchar_t* name, bool create) {
  return FindChildByName(std::wstring(name ? name : L""), create);
}

const CParam* CParam::GetChildAt(int32_t position) const { return ChildAt(position); }

const CParam* CParam::FindChild(const CParamId& key) const {
  return key.isIndex ? ChildAt(key.index) : ChildByLowerName(key.lcname);
}

const CParam* CParam::FindChildByName(const std::wstring& name) const {
  return ChildByLowerName(ToLowerCopy(name));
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
  return GetChildValue(std::wstring(name ? name : L""));
}

CParam* CParam::FirstChild(ESortOrder order) const {
  if (m_Children.empty()) return nullptr;
  if (order == SortOrderName) return m_ChildrenByName.begin()->second;
  CParam* first = m_Children.front();
  if (order == SortOrderValue) {
    // Strictly lower only, so the earliest of equal values wins.
    for (CParam* child : m_Children)
      if (LessFoldedCodeUnits(child->m_Value, first->m_Value)) first = child;
  }
  return first;
}

std::wstring CParam::FirstChildValue(ESortOrder order) const {
  const CParam* first = FirstChild(order);
  return first ? first->m_Value : std::wstring();
}

std::vector<CParam*> CParam::SortedChildren(ESortOrder order, bool descending) const {
  std::vector<CParam*> sorted;
  sorted.reserve(m_Children.size());
  if (order == SortOrderName) {
    for (const CNameMap::value_type& entry : m_ChildrenByName) sorted.push_back(entry.second);
  } else if (order == SortOrderValue) {
    // Each value is folded once; the sort moves only places, and being stable it keeps
    // equal values in position order.
    std::vector<std::wstring> keys;
    keys.reserve(m_Children.size());
    for (const CParam* child : m_Children) keys.push_back(ToLowerCopy(child->m_Value));
    std::vector<size_t> places(m_Children.size());
    for (size_t i = 0; i < places.size(); ++i) places[i] = i;
    std::stable_sort(places.begin(), places.end(),
                     [&keys](size_t a, size_t b) { return LessCodeUnits(keys[a], keys[b]); });
    for (size_t place : places) sorted.push_back(m_Children[place]);
  } else {
    sorted = m_Children;
  }
  if (descending) std::reverse(sorted.begin(), sorted.end());
  return sorted;
}

void CParam::SortChildren(ESortOrder order, bool descending) {
  BeforeEdit(false);
  m_Children = SortedChildren(order, descending);
  for (size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->m_Key.index = int32_t(i);
}

void CParam::DeleteTrees(std::vector<CParam*>& roots) {
  std::vector<CParam*> pending;
  pending.swap(roots);
  while (!pending.empty()) {
    CParam* param = pending.back();
    pending.pop_back();
    // Detached and emptied first, so its destructor touches no other parameter.
    param->m_Parent = nullptr;
    pending.insert(pending.end(), param->m_Children.begin(), param->m_Children.end());
    param->m_Children.clear();
    param->m_ChildrenByName.clear();
    delete param;
  }
}

void CParam::ClearChildren() {
  BeforeEdit(true);
  m_ChildrenByName.clear();
  DeleteTrees(m_Children);
}

void CParam::Clear() {
  BeforeEdit(true);
  ClearChildren();
  m_Value.clear();
}

void CParam::CopySubtreeFrom(const CParam& source) {
  if (source.m_Children.empty()) {  // a single value, as loops copy it once per pass
    m_Value = source.m_Value;
    return;
  }
  std::vector<std::pair<const CParam*, CParam*> > pending;
  pending.emplace_back(&source, this);
  while (!pending.empty()) {
    const CParam* from = pending.back().first;
    CParam* to = pending.back().second;
    pending.pop_back();
    to->m_Value = from->m_Value;
    to->m_Children.reserve(from->m_Children.size());
    for (const CParam* fromChild : from->m_Children) {
      CParam* toChild = new CParam;
      toChild->m_Parent = to;
      toChild->m_Key = fromChild->m_Key;
      toChild->m_Key.index = int32_t(to->m_Children.size());
      to->m_Children.push_back(toChild);
      pending.emplace_back(fromChild, toChild);
    }
    // The source's map is already in key order, so every entry goes in at the end; the
    // key is the view of the copy's own lcname.
    for (const CNameMap::value_type& entry : from->m_ChildrenByName) {
      CParam* toChild = to->m_Children[size_t(entry.second->m_Key.index)];
      to->m_ChildrenByName.emplace_hint(to->m_ChildrenByName.end(), toChild->m_Key.lcname,
                                        toChild);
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
  BeforeEdit(true);
  if (!OverlapsWith(source)) {
    Clear();
    CopySubtreeFrom(source);
    return;
  }
  // Clearing this parameter would delete (part of) the source, or copying would walk into
  // the copies being made: copy into a detached parameter first and move its content here.
  CParam copy(source);
  Clear();
  m_Value.swap(copy.m_Value);
  m_Children.swap(copy.m_Children);
  m_ChildrenByName.swap(copy.m_ChildrenByName);
  for (CParam* child : m_Children) child->m_Parent = this;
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
