// The orders of sub-parameters: by position, by lower-case name, by A-Z-folded value.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ParamParts.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

namespace {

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
  if (sorted.size() > 1) {
    if (order == SortOrderName) SortByName(sorted);
    else if (order == SortOrderValue) SortByValue(sorted);
  }
  if (descending) std::reverse(sorted.begin(), sorted.end());
  return sorted;
}

void CParam::SortByName(std::vector<CParam*>& sorted) {
  const size_t count = sorted.size();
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
}

void CParam::SortByValue(std::vector<CParam*>& sorted) {
  const size_t count = sorted.size();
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

}  // namespace NQuorvel
