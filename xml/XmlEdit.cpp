// Deleting, updating, moving and copying items and nodes.
#include <cstdlib>
#include <cstring>

#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"

namespace {

// Gives the first attribute whose name matches, with letter case folded by XmlNamesEqual. A null
// name matches nothing, so it gives -1, which the index forms treat as out of range.
int FindAttributeByName(const XmlNodeRecord* record, const wchar_t* name) {
  for (int i = 0; i < record->attributeCount; ++i)
    if (XmlNamesEqual(record->attributes[i].name, name)) return i;
  return -1;
}

// Compares addresses, not characters: the caller must pass the very pointer the node handed out.
// An equal text in another buffer gives -1.
int FindTextPointer(const XmlNodeRecord* record, const wchar_t* text) {
  if (!text) return -1;
  for (int i = 0; i < record->textCount; ++i)
    if (record->texts[i] == text) return i;
  return -1;
}

int FindClearPointer(const XmlNodeRecord* record, const wchar_t* value) {
  if (!value) return -1;
  for (int i = 0; i < record->clearCount; ++i)
    if (record->clears[i].value == value) return i;
  return -1;
}

// Tries the entry's address first, then the address of its value, so a caller's own copy of an
// entry also finds the original.
int FindClearEntry(const XmlNodeRecord* record, const XmlClearEntry* entry) {
  if (!entry) return -1;
  for (int i = 0; i < record->clearCount; ++i)
    if (&record->clears[i] == entry) return i;
  return FindClearPointer(record, entry->value);
}

// Replaces an owned text of the record unless it is the very same block.
void ReplaceText(const XmlNodeRecord* record, wchar_t*& slot, wchar_t* text) {
  // A caller may edit the stored text in place and pass it back; freeing it here would leave the
  // slot pointing at released memory.
  if (slot == text) return;
  XmlFreeBlock(record, slot);
  slot = text;
}

// Copies for the copying forms; false when out of memory (nothing is kept).
bool CopyPair(const wchar_t* a, const wchar_t* b, wchar_t*& aCopy, wchar_t*& bCopy) {
  aCopy = XmlCopyText(a);
  bCopy = XmlCopyText(b);
  // A null source may have a null copy, so only a missing copy of a real text counts as a failure.
  if ((a && !aCopy) || (b && !bCopy)) {
    free(aCopy);
    free(bCopy);
    return false;
  }
  return true;
}

// A copy of the record without its children (room made for them, none filled).
XmlNodeRecord* CopyRecordShallow(const XmlNodeRecord* source) {
  // The new record starts zeroed, and each count below rises only after its entry is complete. If
  // a copy fails halfway, XmlFreeRecord therefore frees just the filled entries and reads no
  // uninitialised ones.
  XmlNodeRecord* copy = XmlNewRecord(nullptr, source->isDeclaration);
  if (!copy) return nullptr;
  bool ok = !source->name || (copy->name = XmlCopyText(source->name)) != nullptr;
  int total = XmlItemCount(source);
  if (ok && source->attributeCount > 0) {
    copy->attributes = static_cast<XmlAttributeEntry*>(
        malloc(size_t(source->attributeCount) * sizeof(XmlAttributeEntry)));
    ok = copy->attributes != nullptr;
    copy->attributeCapacity = ok ? source->attributeCount : 0;
    for (int i = 0; ok && i < source->attributeCount; ++i) {
      const XmlAttributeEntry& from = source->attributes[i];
      XmlAttributeEntry& to = copy->attributes[i];
      ok = CopyPair(from.name, from.value, to.name, to.value);
      if (ok) copy->attributeCount = i + 1;
    }
  }
  if (ok && source->textCount > 0) {
    copy->texts = static_cast<wchar_t**>(malloc(size_t(source->textCount) * sizeof(wchar_t*)));
    ok = copy->texts != nullptr;
    copy->textCapacity = ok ? source->textCount : 0;
    for (int i = 0; ok && i < source->textCount; ++i) {
      copy->texts[i] = XmlCopyText(source->texts[i]);
      ok = copy->texts[i] != nullptr || !source->texts[i];
      if (ok) copy->textCount = i + 1;
    }
  }
  if (ok && source->clearCount > 0) {
    copy->clears =
        static_cast<XmlClearEntry*>(malloc(size_t(source->clearCount) * sizeof(XmlClearEntry)));
    ok = copy->clears != nullptr;
    copy->clearCapacity = ok ? source->clearCount : 0;
    for (int i = 0; ok && i < source->clearCount; ++i) {
      copy->clears[i] = source->clears[i];  // the tags are shared
      copy->clears[i].value = XmlCopyText(source->clears[i].value);
      ok = copy->clears[i].value != nullptr || !source->clears[i].value;
      if (ok) copy->clearCount = i + 1;
    }
  }
  // The order entries are copied as they stand, those of the children included. They stay right
  // because DeepCopy fills the children in the same sequence. The total comes from the source,
  // since the copy still has no children.
  if (ok && total > 0) {
    copy->order = static_cast<int*>(malloc(size_t(total) * sizeof(int)));
    ok = copy->order != nullptr;
    if (ok) {
      memcpy(copy->order, source->order, size_t(total) * sizeof(int));
      copy->orderCapacity = total;
    }
  }
  // childCount stays 0 here; DeepCopy uses it as its progress counter.
  if (ok && source->childCount > 0) {
    copy->children =
        static_cast<XmlNodeRecord**>(malloc(size_t(source->childCount) * sizeof(XmlNodeRecord*)));
    ok = copy->children != nullptr;
    copy->childCapacity = ok ? source->childCount : 0;
  }
  if (!ok) {
    XmlFreeRecord(copy);
    return nullptr;
  }
  return copy;
}

// Walks up from node itself, so a node counts as its own ancestor.
bool IsSameOrAncestor(const XmlNodeRecord* candidate, const XmlNodeRecord* node) {
  for (; node; node = node->parent)
    if (node == candidate) return true;
  return false;
}

}  // namespace

// ---- Deleting

void CXmlNode::DeleteAttribute(int index) {
  // The -1 of a failed lookup by name ends here, so deleting an unknown attribute does nothing.
  if (!m_Record || index < 0 || index >= m_Record->attributeCount) return;
  XmlFreeBlock(m_Record, m_Record->attributes[index].name);
  XmlFreeBlock(m_Record, m_Record->attributes[index].value);
  // Attributes have no entry in the order array, so closing the gap is enough and XmlRemoveItem is
  // not needed. Entry pointers at or after this index now refer to different attributes.
  memmove(m_Record->attributes + index, m_Record->attributes + index + 1,
          size_t(m_Record->attributeCount - index - 1) * sizeof(XmlAttributeEntry));
  if (--m_Record->attributeCount == 0) {
    XmlFreeBlock(m_Record, m_Record->attributes);
    m_Record->attributes = nullptr;
    m_Record->attributeCapacity = 0;
  }
}

void CXmlNode::DeleteAttribute(const wchar_t* name) {
  if (m_Record) DeleteAttribute(FindAttributeByName(m_Record, name));
}

// Matches by entry address or by the address of the name, so a copied entry works too. An entry
// with a null name can match by its address only.
void CXmlNode::DeleteAttribute(const XmlAttributeEntry* entry) {
  if (!m_Record || !entry) return;
  for (int i = 0; i < m_Record->attributeCount; ++i) {
    if (&m_Record->attributes[i] == entry ||
        (entry->name && m_Record->attributes[i].name == entry->name)) {
      DeleteAttribute(i);
      return;
    }
  }
}

void CXmlNode::DeleteText(int index) {
  if (!m_Record || index < 0 || index >= m_Record->textCount) return;
  // The characters go first, because XmlRemoveItem only drops the pointer from the array and
  // closes the order.
  XmlFreeBlock(m_Record, m_Record->texts[index]);
  XmlRemoveItem(m_Record, XmlItemText, index);
}

void CXmlNode::DeleteText(const wchar_t* text) {
  if (m_Record) DeleteText(FindTextPointer(m_Record, text));
}

void CXmlNode::DeleteClear(int index) {
  if (!m_Record || index < 0 || index >= m_Record->clearCount) return;
  XmlFreeBlock(m_Record, m_Record->clears[index].value);
  XmlRemoveItem(m_Record, XmlItemClear, index);
}

void CXmlNode::DeleteClear(const wchar_t* value) {
  if (m_Record) DeleteClear(FindClearPointer(m_Record, value));
}

void CXmlNode::DeleteClear(const XmlClearEntry* entry) {
  if (m_Record) DeleteClear(FindClearEntry(m_Record, entry));
}

// Cuts the node out of its parent and empties it and its whole subtree. Descendants that other
// handles still hold are emptied too, but their records stay alive as parentless, empty nodes.
void CXmlNode::DeleteNodeContent() {
  XmlNodeRecord* self = m_Record;
  if (!self) return;
  if (self->parent) {
    XmlDetachRecord(self);
    --self->referenceCount;  // the parent's; this handle still holds the record
  }
  // Records to empty are chained through their parent fields: no recursion.
  XmlNodeRecord* pending = self;
  while (pending) {
    XmlNodeRecord* current = pending;
    // The link to the next record must be read before the field is cleared. For a node with
    // children A and B the chain after the first round is B, then A.
    pending = current->parent;
    current->parent = nullptr;
    for (int i = 0; i < current->childCount; ++i) {
      XmlNodeRecord* child = current->children[i];
      // Gives back the parent's reference. What remains belongs to handles and decides below
      // between freeing the record and only emptying it.
      --child->referenceCount;
      child->parent = pending;
      pending = child;
    }
    if (current->referenceCount <= 0) XmlFreeRecord(current);
    else XmlFreeContents(current);
  }
}

// ---- Updating

const XmlAttributeEntry* CXmlNode::UpdateAttributeOwned(wchar_t* newValue, wchar_t* newName,
                                                        int index) {
  // Takes over both strings on every path. An index in range replaces the value, even with null,
  // and keeps the old name when newName is null. Any other index appends an attribute if there is
  // a new name; otherwise both strings are freed and the result is null.
  if (m_Record && index >= 0 && index < m_Record->attributeCount) {
    XmlAttributeEntry& entry = m_Record->attributes[index];
    ReplaceText(m_Record, entry.value, newValue);
    if (newName) ReplaceText(m_Record, entry.name, newName);
    return &entry;
  }
  if (m_Record && newName) return XmlAddAttributeRecord(m_Record, newName, newValue, 0);
  free(newValue);
  free(newName);
  return nullptr;
}

const XmlAttributeEntry* CXmlNode::UpdateAttributeOwned(wchar_t* newValue, wchar_t* newName,
                                                        const wchar_t* name) {
  if (!m_Record) {
    free(newValue);
    free(newName);
    return nullptr;
  }
  int index = FindAttributeByName(m_Record, name);
  // Updating "id" with no new name on a node without that attribute thus adds "id" with the new
  // value. A given newName wins over the looked-up one.
  if (index < 0 && !newName && name) {
    newName = XmlCopyText(name);  // added under the looked-up name
    if (!newName) {
      free(newValue);
      return nullptr;
    }
  }
  return UpdateAttributeOwned(newValue, newName, index);
}

const XmlAttributeEntry* CXmlNode::UpdateAttribute(const wchar_t* newValue, const wchar_t* newName,
                                                   int index) {
  wchar_t *value, *name;
  // The copies are made before anything is replaced, so newValue and newName may point at the
  // texts this call is about to free.
  if (!m_Record || !CopyPair(newValue, newName, value, name)) return nullptr;
  return UpdateAttributeOwned(value, name, index);
}

const XmlAttributeEntry* CXmlNode::UpdateAttribute(const wchar_t* newValue, const wchar_t* newName,
                                                   const wchar_t* name) {
  wchar_t *value, *nameCopy;
  if (!m_Record || !CopyPair(newValue, newName, value, nameCopy)) return nullptr;
  return UpdateAttributeOwned(value, nameCopy, name);
}

const XmlClearEntry* CXmlNode::UpdateClearOwned(wchar_t* newValue, int index) {
  // A null value is refused rather than stored, and the existing entry stays unchanged.
  if (!m_Record || !newValue) {
    free(newValue);
    return nullptr;
  }
  // A replaced entry keeps its own tags. An index out of range appends an entry, and the null tags
  // passed below select the first pair of ClearTagTable.
  if (index >= 0 && index < m_Record->clearCount) {
    ReplaceText(m_Record, m_Record->clears[index].value, newValue);
    return &m_Record->clears[index];
  }
  return XmlAddClearRecord(m_Record, newValue, nullptr, nullptr, -1, 0);
}

const XmlClearEntry* CXmlNode::UpdateClear(const wchar_t* newValue, int index) {
  if (!m_Record || !newValue) return nullptr;
  wchar_t* copy = XmlCopyText(newValue);
  return copy ? UpdateClearOwned(copy, index) : nullptr;
}

// An oldValue that is null or does not belong to this node gives index -1, so the new value is
// appended instead of replacing something.
const XmlClearEntry* CXmlNode::UpdateClear(const wchar_t* newValue, const wchar_t* oldValue) {
  if (!m_Record) return nullptr;
  return UpdateClear(newValue, FindClearPointer(m_Record, oldValue));
}

const XmlClearEntry* CXmlNode::UpdateClear(const wchar_t* newValue, const XmlClearEntry* oldEntry) {
  if (!m_Record) return nullptr;
  return UpdateClear(newValue, FindClearEntry(m_Record, oldEntry));
}

// Owns newText from here on: it is stored, or freed when the call fails. The returned pointer is
// the stored block itself and can serve as oldText in a later update.
const wchar_t* CXmlNode::UpdateTextOwned(wchar_t* newText, int index) {
  if (!m_Record || !newText) {
    free(newText);
    return nullptr;
  }
  if (index >= 0 && index < m_Record->textCount) {
    ReplaceText(m_Record, m_Record->texts[index], newText);
    return newText;
  }
  return XmlAddTextRecord(m_Record, newText, -1, 0);
}

const wchar_t* CXmlNode::UpdateText(const wchar_t* newText, int index) {
  if (!m_Record || !newText) return nullptr;
  wchar_t* copy = XmlCopyText(newText);
  return copy ? UpdateTextOwned(copy, index) : nullptr;
}

// oldText is matched by address; when it is not found, the copy is added as the last item.
const wchar_t* CXmlNode::UpdateText(const wchar_t* newText, const wchar_t* oldText) {
  if (!m_Record) return nullptr;
  return UpdateText(newText, FindTextPointer(m_Record, oldText));
}

// ---- Moving and copying

CXmlNode CXmlNode::AddChildNode(const CXmlNode& node, int position) {
  // Moves a node under this one, taking it from its old parent if it has one. The result is a
  // handle to the moved node, or an empty handle when the move is refused or memory runs out.
  XmlNodeRecord* self = m_Record;
  XmlNodeRecord* moved = node.m_Record;
  // A node under itself or under its own descendant would form a cycle.
  if (!self || !moved || IsSameOrAncestor(moved, self)) return CXmlNode();
  CXmlNode result(node);  // node may be a handle inside the tree that changes below

  if (!moved->name || !moved->name[0]) {
    // A nameless node hands over its children, in order, to consecutive positions: each
    // goes to the same place, taken from the last, so they end up in their order.
    int total = XmlItemCount(self);
    // The place is fixed once, because -1 would append each child behind the one before and
    // reverse them. With two items here and children A and B, B goes to 2, then A goes to 2 and
    // pushes B to 3.
    int place = position < 0 || position > total ? total : position;
    while (moved->childCount > 0) {
      int last = moved->childCount - 1;
      XmlNodeRecord* child = moved->children[last];
      // Removal leaves the reference count alone, so the old parent's reference travels with the
      // child. It is released below only if the insertion fails.
      XmlRemoveItem(moved, XmlItemChild, last);
      child->parent = nullptr;
      if (!XmlInsertChildRecord(self, child, place)) XmlReleaseRecord(child);
    }
    return result;
  }

  if (moved->parent) {
    // The position counts the items as they stand before the move, and taking the node out shifts
    // the later ones down. Moving A to position 2 in A B C becomes an insertion at 1 into B C,
    // which gives B A C.
    if (moved->parent == self && position >= 0) {
      int from = result.GetParent().PositionOfChild(result);
      if (from >= 0 && from < position) --position;
    }
    XmlDetachRecord(moved);  // the old parent's reference passes to the new one
  } else {
    ++moved->referenceCount;  // the new parent's reference
  }
  // On failure the parent's reference is dropped. The node is then in no tree, and lives on only
  // through the handles that hold it.
  if (!XmlInsertChildRecord(self, moved, position)) {
    XmlReleaseRecord(moved);
    return CXmlNode();
  }
  return result;
}

// The copy is a separate tree without a parent. It shares nothing with the source but the tag
// strings of the clear entries.
CXmlNode CXmlNode::DeepCopy() const {
  if (!m_Record) return CXmlNode();
  XmlNodeRecord* top = CopyRecordShallow(m_Record);
  if (!top) return CXmlNode();
  top->referenceCount = 1;
  // Walks down and back up through the parent pointers of both trees; a copy's child count
  // tells how many of its children are done.
  const XmlNodeRecord* source = m_Record;
  XmlNodeRecord* copy = top;
  for (;;) {
    // For a root with children A and B, where A holds A1, the copies are made in the order root,
    // A, A1, B. After A1 the walk climbs to A, finds its count complete and climbs on to the root.
    if (copy->childCount < source->childCount) {
      const XmlNodeRecord* sourceChild = source->children[copy->childCount];
      XmlNodeRecord* child = CopyRecordShallow(sourceChild);
      if (!child) {
        // The partial tree can be released as it is: each attached child holds one reference and
        // each count covers only attached children.
        XmlReleaseRecord(top);
        return CXmlNode();
      }
      child->referenceCount = 1;
      child->parent = copy;
      copy->children[copy->childCount++] = child;
      source = sourceChild;
      copy = child;
    } else {
      // Tested before climbing, since the source node may itself have a parent outside the part
      // being copied.
      if (copy == top) break;
      copy = copy->parent;
      source = source->parent;
    }
  }
  // The handle takes over the reference set on top above, so the count is not raised again.
  return XmlRecordAccess::Adopt(top);
}
