// Parameters as a tree: making, deleting and copying them with their subtrees, and walking
// a path from the root. Names, child lists and orders are in ParamNames.cpp,
// ParamChildren.cpp and ParamSort.cpp.
#include "engine/Params.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ParamParts.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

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
