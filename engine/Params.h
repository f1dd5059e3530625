// The parameter tree: named text parameters with ordered sub-parameters that can also be
// found by name without regard to case.
//
// Every operation keeps three invariants for each parameter's sub-parameters:
//  1. key.index equals the place in the children list (0, 1, 2, ...);
//  2. the name map holds exactly the children, each under its own lcname (so no two
//     siblings share a lower-case name);
//  3. every child's parent points to the parameter holding it.
// Depth is never handled by recursion: copying and deleting use explicit stacks, so a
// tree as deep as the input makes it is safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/ParamPath.h"

namespace NQuorvel {

enum ESortOrder { SortOrderNumber = 0, SortOrderName = 1, SortOrderValue = 2 };

class CParam;
// Loop snapshots that still share the live tree (engine/ParamSnapshot.h); while there are
// any, every edit of a parameter calls NoteParamEdit first, so that a snapshot the edit
// would change can copy what it lists. removes: the edit deletes the parameter's subtree or
// the parameter itself.
extern size_t g_PendingParamSnapshots;
void NoteParamEdit(const CParam* param, bool removes);

class CParam {
public:
  CParam();
  // A detached copy (no parent, the default key) of the source's value and subtree.
  CParam(const CParam& source);
  // Nothing for self-assignment, else CopyFrom.
  CParam& operator=(const CParam& source);
  // Takes the parameter out of its parent, then deletes its subtree.
  virtual ~CParam();

  // Parameters are many and small: each lives in a block of a pool (engine/BlockPool.h).
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  const std::wstring& GetValue() const { return m_Value; }
  void SetValue(const std::wstring& value) {
    BeforeEdit(false);
    m_Value = value;
  }
  void SetValue(int32_t value);
  const CParamId& GetKey() const { return m_Key; }
  CParam* GetParent() const { return m_Parent; }

  int32_t GetChildCount() const { return int32_t(m_Children.size()); }
  // A copy of the children in position order, so the caller's list does not change under it.
  std::vector<CParam*> GetChildren() const { return m_Children; }

  // Appends a new sub-parameter with a generated name and an empty value.
  CParam* AddChild();
  // By name: appended under that name (a generated one when a sibling has the lcname).
  // By position: inserted at the index (negative from the end, clamped) with a generated name.
  CParam* AddChild(const CParamId& key);

  // The sub-parameter at a 0-based position (negative from the end). When there is none and
  // create is set, one new sub-parameter with a generated name is added: at the end for a
  // position past the end, at the front for one before the first. Null otherwise.
  CParam* GetChildAt(int32_t position, bool create);
  // A name key finds by lcname (create adds by that key); a position key is GetChildAt.
  CParam* FindChild(const CParamId& key, bool create);
  // FindChild with a name key made from any text.
  CParam* FindChildByName(const std::wstring& name, bool create);
  CParam* FindChildByName(const wchar_t* name, bool create);
  // Lookups that never create.
  // By a name already lower-cased (ToLowerCopy); no text is made for the lookup.
  const CParam* FindChildByLowerName(std::wstring_view lcname) const;
  CParam* FindChildByLowerName(std::wstring_view lcname);
  const CParam* GetChildAt(int32_t position) const;
  const CParam* FindChild(const CParamId& key) const;
  const CParam* FindChildByName(const std::wstring& name) const;

  // The value of the sub-parameter found without creating; empty when there is none.
  std::wstring GetChildValue(int32_t position) const;
  std::wstring GetChildValue(const CParamId& key) const;
  std::wstring GetChildValue(const std::wstring& name) const;
  std::wstring GetChildValue(const wchar_t* name) const;

  // Number: the first in position order; name: the smallest lcname; value: the first in
  // ascending value order. Null without sub-parameters.
  CParam* FirstChild(ESortOrder order) const;
  std::wstring FirstChildValue(ESortOrder order) const;
  // The children in the asked order; the tree is unchanged. Values sort as A-Z-folded texts
  // by code unit, stably; descending is always the exact reverse of ascending.
  std::vector<CParam*> SortedChildren(ESortOrder order, bool descending) const;
  // Reorders the children as SortedChildren gives them and renumbers them.
  void SortChildren(ESortOrder order, bool descending);

  // Deletes every sub-parameter with its subtree; the value stays.
  void ClearChildren();
  // ClearChildren and an empty value.
  void Clear();
  // Makes value and subtree a deep copy of the source's; own key and parent stay. Source and
  // target may overlap (either inside the other's subtree): the copy then goes through a
  // detached temporary, so nothing is lost or copied twice.
  void CopyFrom(const CParam& source);

  // A generated name that no sub-parameter of this one has yet: "Param" and the next number
  // of the process-wide counter (numbers taken here are skipped, never reused).
  void GenerateName(std::wstring& name, std::wstring& lcname) const;

private:
  void BeforeEdit(bool removes) const {
    if (g_PendingParamSnapshots) NoteParamEdit(this, removes);
  }
  // Orders lower-case names code unit by code unit as unsigned 16-bit values.
  struct CLowerNameLess {
    bool operator()(std::wstring_view a, std::wstring_view b) const;
  };
  // Keyed by views of the children's own lcname, which stays unchanged while the child is
  // in the map (children are heap objects that never move).
  typedef std::map<std::wstring_view, CParam*, CLowerNameLess,
                   CPoolAllocator<std::pair<const std::wstring_view, CParam*> > >
      CNameMap;

  // Used only by the destructor: takes the entry out of both lists and renumbers the
  // children after it; deletes nothing.
  void RemoveChild(const CParamId& key);
  // Generates a free name; the result is where that name goes in the map.
  CNameMap::const_iterator FreeGeneratedName(std::wstring& name, std::wstring& lcname) const;
  CParam* AddGenerated(size_t place);
  CParam* InsertNewChild(CParamId key, size_t place, CNameMap::const_iterator nameHint);
  CParam* ChildAt(int64_t position) const;
  CParam* ChildByLowerName(const std::wstring& lcname) const;
  // Appends copies of the source's subtree to this parameter, which has no children.
  void CopySubtreeFrom(const CParam& source);
  bool OverlapsWith(const CParam& other) const;
  // Deletes the given parameters and their subtrees without touching their parents.
  static void DeleteTrees(std::vector<CParam*>& roots);

  CParam* m_Parent;
  std::wstring m_Value;
  CParamId m_Key;
  std::vector<CParam*> m_Children;  // owned
  CNameMap m_ChildrenByName;        // the same children, not owned
};

// The tree of one run. The root has no parent and the default key; no qualifier reaches it.
class CParams {
public:
  CParams() {}
  CParams(const CParams& other) : m_Root(other.m_Root) {}
  CParams& operator=(const CParams& other) {
    m_Root = other.m_Root;
    return *this;
  }
  virtual ~CParams() {}

  CParam& GetRoot() { return m_Root; }
  const CParam& GetRoot() const { return m_Root; }

  // Walks the path from the root with CParam::FindChild, stopping at the first step that
  // finds nothing; with create every missing component is made on the way. Stores the
  // parameter reached (null when none) and tells whether one was found. An empty path
  // finds nothing.
  bool Find(const CParamPath& path, CParam*& param, bool create);
  bool Exists(const CParamPath& path) const;
  // Deletes the parameter of the path, when there is one.
  void Unset(const CParamPath& path);

private:
  CParam m_Root;
};

}  // namespace NQuorvel
