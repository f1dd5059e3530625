// The parameter tree: named text parameters with ordered sub-parameters that can also be
// found by name without regard to case.
//
// Every operation keeps three invariants for each parameter's sub-parameters:
//  1. key.index equals the place in the children list (0, 1, 2, ...);
//  2. the name index finds exactly the children, each under its own lcname (so no two
//     siblings share a lower-case name);
//  3. every child's parent points to the parameter holding it.
// Depth is never handled by recursion: copying and deleting use explicit stacks, so a
// tree as deep as the input makes it is safe.
//
// A parameter is kept small, as trees of a million are common (56 bytes on 64 bits, 40 on
// 32): a generated name is kept as its number and spelled out only when asked for; any
// other name is one immutable block shared by every parameter of that name, holding the
// lower-case name only when it differs, and the parameter keeps its number in the table of
// names; the children list is one block allocated with the first child, sized exactly
// where the count is known; and a hash index of the children by lower-case name is built
// only for lists longer than a handful (when first searched), which are searched directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/ParamEdits.h"
#include "engine/ParamPath.h"

namespace NQuorvel {

enum ESortOrder { SortOrderNumber = 0, SortOrderName = 1, SortOrderValue = 2 };

class CParam {
public:
  CParam();
  // A detached copy (no parent, the default key) of the source's value and subtree.
  CParam(const CParam& source);
  // Nothing for self-assignment, else CopyFrom.
  CParam& operator=(const CParam& source);
  // Takes the parameter out of its parent, then deletes its subtree. Not a base class.
  ~CParam();

  // Parameters are many and small: each lives in a block of a pool (engine/BlockPool.h).
  static void* operator new(size_t size) {
    if (size == sizeof(CParam)) return CBlockPool<PooledSizeAlign8(sizeof(CParam))>::Allocate();
    return ::operator new(size);
  }
  static void operator delete(void* block, size_t size) {
    if (size == sizeof(CParam)) CBlockPool<PooledSizeAlign8(sizeof(CParam))>::Free(block);
    else ::operator delete(block);
  }

  const std::wstring& GetValue() const { return m_Value; }
  void SetValue(const std::wstring& value) {
    BeginEdit(ParamEditValue);
    m_Value = value;
  }
  // Takes over the text's buffer.
  void SetValue(std::wstring&& value) {
    BeginEdit(ParamEditValue);
    m_Value = std::move(value);
  }
  void SetValue(int32_t value);
  // The key, made up on each call: a parameter without a parent has the default key (no
  // name, index 0, isIndex set); a generated name has isIndex set, any other name not.
  CParamId GetKey() const;
  // The parts of the key without making the whole of it.
  int32_t GetIndex() const { return int32_t(m_Place & ~kNamed); }
  std::wstring GetName() const;
  CParam* GetParent() const { return m_Parent; }

  int32_t GetChildCount() const { return m_Children ? m_Children->count : 0; }
  // A copy of the children in position order, so the caller's list does not change under it.
  std::vector<CParam*> GetChildren() const;
  // Makes room for that many children in all, so adding up to it allocates no list.
  void ReserveChildren(int32_t count);
  // Gives the children list exactly the room its children take (for lists that are done).
  void FitChildren();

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
  // The children in the asked order; the tree is unchanged. Names sort as lcnames by code
  // unit; values sort as A-Z-folded texts by code unit, stably; descending is always the
  // exact reverse of ascending.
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
  // The other parameter is this one, inside it, or holds it.
  bool OverlapsWith(const CParam& other) const;

  // A generated name that no sub-parameter of this one has yet: "Param" and the next number
  // of the process-wide counter (numbers taken here are skipped, never reused).
  void GenerateName(std::wstring& name, std::wstring& lcname) const;

private:
  // The first step of every edit (engine/ParamEdits.h): tells the waiting loop snapshots,
  // then advances the structure count for a structure edit or a removal. Nothing between
  // the step and the edit looks a parameter up, so an edit made of several changes (a
  // subtree copied over another) takes one step for all of them.
  void BeginEdit(EParamEdit kind) {
    const bool removes = kind == ParamEditRemoval;
    if (g_PendingParamSnapshots && !IsQuietEdit(removes)) NoteParamEdit(this, removes);
    if (kind != ParamEditValue) ++g_ParamStructureEdits;
  }
  bool IsQuietEdit(bool removes) const {
    const CQuietParamEdit& quiet = g_QuietParamEdit;
    return quiet.kept.param == this && (quiet.removes || !removes) &&
           quiet.kept.edits == g_ParamStructureEdits && quiet.serial == g_ParamSnapshotSerial;
  }
  // A name other than a generated one; shared by every parameter of that name, never changed.
  struct CNameBlock;
  // A lower-case name to look up, with what the name index compares and hashes.
  struct CLookupKey;
  // Lists up to this long are searched child by child; longer ones get a hash index.
  static const int32_t kIndexedAbove = 8;
  // Followed by `capacity` slots of which the first `count` hold the children in position
  // order. A list of more than kIndexedAbove slots has a CIndex right before it: `table`,
  // the hash index by lcname (null until the first lookup), has `mask` + 1 slots, a power
  // of two, each null or a child, probed linearly. Shorter lists have no index at all.
  struct CChildList {
    struct CIndex {
      CParam** table;
      uint32_t mask;
    };
    int32_t count;
    int32_t capacity;
    CParam** Items() { return reinterpret_cast<CParam**>(this + 1); }
    CParam* const* Items() const { return reinterpret_cast<CParam* const*>(this + 1); }
    bool HasIndex() const { return capacity > kIndexedAbove; }
    CIndex& Index() { return reinterpret_cast<CIndex*>(this)[-1]; }
    // The hash index; null for a short list and before the first lookup.
    CParam** Table() { return HasIndex() ? Index().table : nullptr; }
  };

  // ClearChildren without the edit step: for the destructor, and for CopySubtreeFrom within
  // its caller's step.
  void DropChildren();
  // Used only by the destructor: takes the child out of the list and the index and
  // renumbers the children after it; deletes nothing.
  void RemoveChild(CParam* child);
  // The next number of the counter that no child has as its name.
  int32_t FreeGeneratedNumber() const;
  CParam* AddGenerated(size_t place);
  // A new child at the place, named by the block (taken over; null: generated `number`).
  CParam* InsertNewChild(size_t place, CNameBlock* name, int32_t number);
  CParam* ChildAt(int64_t position) const;
  CParam* Lookup(const CLookupKey& key) const;
  bool Matches(const CLookupKey& key) const;
  uint32_t NameHash() const;
  // Where a child's search in its parent's name index starts (engine/ProbeTable.h).
  static uint32_t IndexHome(const CParam* child) { return child->NameHash(); }
  // The lower-case name; a generated one is written to the buffer, which must hold 16 units.
  std::wstring_view LowerName(wchar_t* buffer) const;
  void EnsureCapacity(int32_t count);
  void IndexChild(CParam* child);
  void RebuildIndex(uint32_t slots);
  // SortedChildren's two orders, ascending, of a list of at least two children.
  static void SortByName(std::vector<CParam*>& sorted);
  static void SortByValue(std::vector<CParam*>& sorted);
  // Makes value and subtree a copy of the source's, which must not overlap this one. Takes no
  // edit step of its own: the caller's removal step on this parameter covers the subtree
  // (a fresh detached parameter needs none).
  void CopySubtreeFrom(const CParam& source);
  // The blocks of all names, so that equal names share one.
  struct CNameTable;
  static CNameTable& Names();
  static CNameBlock** g_NameBlocks;  // the table's blocks by id
  // A reference to the block of a name (made when there is none); `lookup` is that of its
  // lcname.
  static CNameBlock* NewNameBlock(std::wstring_view name, std::wstring_view lcname,
                                  const CLookupKey& lookup);
  CParam* FindOrAddByName(std::wstring_view name, bool create);
  static void ReleaseName(CNameBlock* block);
  // The block of a list of that capacity, freed alone or with its index.
  static void* AllocateList(int32_t capacity);
  static void FreeList(CChildList* list);
  static void FreeChildList(CChildList* list);
  // Deletes the parameter and its subtree without touching its parent; within the removal
  // step of the parameter that held it.
  static void DeleteTree(CParam* root);

  // m_Place holds the index and this flag, set when m_Name is the number of a name block.
  static const uint32_t kNamed = 0x80000000u;
  // The name block; null for a generated name (with a parent) or the default key.
  CNameBlock* NameBlock() const;
  // The number of a generated name (when there is no name block).
  int32_t Number() const { return int32_t(m_Name); }
  // Names the parameter by the block (its reference taken over; null: generated `number`).
  void SetName(CNameBlock* block, int32_t number);
  void SetIndex(int32_t index) { m_Place = (m_Place & kNamed) | uint32_t(index); }
  // Moves the children into a new list of that capacity (at least their count).
  void MoveChildren(int32_t capacity);

  CParam* m_Parent;
  CChildList* m_Children;  // owned, with the children; null until the first child
  std::wstring m_Value;
  uint32_t m_Name;   // the name block's number in the table of names, or the generated number
  uint32_t m_Place;  // the index (the place in the parent's list), and kNamed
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
