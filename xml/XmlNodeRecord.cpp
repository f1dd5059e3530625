/*
 * Manages the memory and the item arrays behind XML nodes. A record is either a heap block of its
 * own or a slice of a shared chunk, and its strings and arrays may lie inline behind it, so they
 * are freed through XmlFreeBlock. Children, texts and clear entries have one array per kind, and
 * the order array interleaves them, each entry packing a kind with an index into that kind's
 * array. Adding reserves room in both arrays before changing either; removing closes the gap in
 * both. Reference counts decide when a record goes, and a parent holds one reference to each
 * child.
 */
#include "xml/XmlNodeRecord.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/CaseFold.h"
#include "xml/XmlParser.h"

// Adds a reference for the new handle, while Adopt takes over one the caller already holds. Using
// the wrong one leaks the record or frees it too early.
CXmlNode XmlRecordAccess::Share(XmlNodeRecord* record) {
  CXmlNode node;
  if (record) {
    ++record->referenceCount;
    node.m_Record = record;
  }
  return node;
}

CXmlNode XmlRecordAccess::Adopt(XmlNodeRecord* record) {
  CXmlNode node;
  node.m_Record = record;
  return node;
}

static long g_LiveRecords = 0;

long XmlLiveRecordCount() { return g_LiveRecords; }

// Takes over name, even on failure. The reference count starts at 0, and the caller sets it once
// the record has an owner.
XmlNodeRecord* XmlNewRecord(wchar_t* name, bool isDeclaration) {
  XmlNodeRecord* record = static_cast<XmlNodeRecord*>(calloc(1, sizeof(XmlNodeRecord)));
  if (!record) {
    free(name);
    return nullptr;
  }
  ++g_LiveRecords;
  record->name = name;
  record->isDeclaration = isDeclaration ? 1 : 0;
  return record;
}

static long g_LiveChunks = 0;
static const size_t XmlChunkSize = 64 * 1024;
// Rounds up to a multiple of 16, so that the first record starts aligned: 17 would become 32, and
// 16 stays 16.
static const size_t XmlChunkHeader = (sizeof(XmlRecordChunk) + 15) & ~size_t(15);

long XmlLiveChunkCount() { return g_LiveChunks; }

// The live count covers the chunk's records plus one for whoever is still filling it, so a chunk
// in use as the current one survives the loss of all its records.
void XmlLeaveChunk(XmlRecordChunk* chunk) {
  if (chunk && --chunk->live == 0) {
    free(chunk);
    --g_LiveChunks;
  }
}

// Makes a record with inlineSize bytes behind it for the caller to fill; only the record itself is
// zeroed. Chunk records follow each other without padding, so inlineSize must keep the total a
// multiple of the record's alignment.
XmlNodeRecord* XmlNewCompactRecord(size_t inlineSize, XmlRecordChunk** current) {
  if (inlineSize > SIZE_MAX - sizeof(XmlNodeRecord)) return nullptr;
  const size_t bytes = sizeof(XmlNodeRecord) + inlineSize;
  XmlNodeRecord* record;
  XmlRecordChunk* chunk = nullptr;
  // A record above 8192 bytes, an eighth of a chunk, gets its own block, as does each record when
  // no current chunk is passed.
  if (current && bytes <= XmlChunkSize / 8) {
    chunk = *current;
    if (!chunk || chunk->used + bytes > XmlChunkSize) {
      XmlRecordChunk* fresh = static_cast<XmlRecordChunk*>(malloc(XmlChunkSize));
      if (!fresh) return nullptr;
      ++g_LiveChunks;
      fresh->live = 1;
      fresh->used = XmlChunkHeader;
      // Gives up the filler's hold on the full chunk, which is freed at once if its records are
      // already gone.
      XmlLeaveChunk(chunk);
      *current = chunk = fresh;
    }
    record = reinterpret_cast<XmlNodeRecord*>(reinterpret_cast<char*>(chunk) + chunk->used);
    chunk->used += bytes;
    ++chunk->live;
  } else {
    record = static_cast<XmlNodeRecord*>(malloc(bytes));
    if (!record) return nullptr;
  }
  ++g_LiveRecords;
  memset(record, 0, sizeof(XmlNodeRecord));
  record->inlineSize = inlineSize;
  record->chunk = chunk;
  return record;
}

bool XmlIsInline(const XmlNodeRecord* record, const void* block) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(record + 1);
  uintptr_t p = reinterpret_cast<uintptr_t>(block);
  // Subtracting first avoids computing an end address that could wrap. With inlineSize 0 the
  // answer is false for any block.
  return p >= begin && p - begin < record->inlineSize;
}

void XmlFreeBlock(const XmlNodeRecord* record, void* block) {
  if (block && !XmlIsInline(record, block)) free(block);
}

// Frees the arrays but not the child records, whose references the caller must have settled
// before. The tags of clear entries are shared and stay.
void XmlFreeContents(XmlNodeRecord* record) {
  for (int i = 0; i < record->textCount; ++i) XmlFreeBlock(record, record->texts[i]);
  for (int i = 0; i < record->clearCount; ++i) XmlFreeBlock(record, record->clears[i].value);
  for (int i = 0; i < record->attributeCount; ++i) {
    XmlFreeBlock(record, record->attributes[i].name);
    XmlFreeBlock(record, record->attributes[i].value);
  }
  XmlFreeBlock(record, record->children);
  XmlFreeBlock(record, record->texts);
  XmlFreeBlock(record, record->clears);
  XmlFreeBlock(record, record->attributes);
  XmlFreeBlock(record, record->order);
  XmlFreeBlock(record, record->name);
  XmlNodeRecord* parent = record->parent;
  int references = record->referenceCount;
  XmlRecordChunk* chunk = record->chunk;
  // Zeroing also sets inlineSize to 0, so later blocks count as heap blocks. The chunk pointer is
  // restored because the record still lies in that chunk.
  memset(record, 0, sizeof(XmlNodeRecord));
  record->parent = parent;
  record->referenceCount = references;
  record->chunk = chunk;
}

void XmlFreeRecord(XmlNodeRecord* record) {
  XmlFreeContents(record);
  // Leaving the chunk may free the memory the record lies in, so the record must not be touched
  // after this.
  if (record->chunk) XmlLeaveChunk(record->chunk);
  else free(record);
  --g_LiveRecords;
}

void XmlReleaseRecord(XmlNodeRecord* record) {
  if (!record || --record->referenceCount > 0) return;
  // Records to free are chained through their parent fields, which they no longer need:
  // no recursion and no allocation, whatever the depth of the tree.
  record->parent = nullptr;
  XmlNodeRecord* pending = record;
  while (pending) {
    XmlNodeRecord* current = pending;
    pending = current->parent;
    for (int i = 0; i < current->childCount; ++i) {
      XmlNodeRecord* child = current->children[i];
      // A child that a handle still holds becomes a root and keeps its own subtree, unlike in
      // DeleteNodeContent, which empties it.
      child->parent = nullptr;
      if (--child->referenceCount <= 0) {
        child->parent = pending;
        pending = child;
      }
    }
    current->parent = nullptr;
    XmlFreeRecord(current);
  }
}

// Makes room for one more entry after count. A first block gets growthStep entries, or 1 if that
// is 0, and later ones double: 1, 2, 4, 8. On failure the old block and capacity stay valid.
bool XmlReserveBytes(const XmlNodeRecord* owner, void** block, int* capacity, int count,
                     size_t entrySize, int growthStep) {
  if (*block && count < *capacity) return true;
  if (count >= INT_MAX - 1) return false;
  int64_t wanted = int64_t(count) + 1;
  int64_t grown = *block ? int64_t(*capacity) * 2 : (growthStep > 0 ? growthStep : 1);
  if (grown < wanted) grown = wanted;
  if (grown > INT_MAX) grown = INT_MAX;
  if (uint64_t(grown) > SIZE_MAX / entrySize) return false;
  void* enlarged;
  // An inline array is part of the record's own block, so realloc may not touch it. Its entries
  // move to the heap and the inline space lies idle until the record goes.
  if (owner && *block && XmlIsInline(owner, *block)) {
    enlarged = malloc(size_t(grown) * entrySize);
    if (enlarged) memcpy(enlarged, *block, size_t(*capacity) * entrySize);
  } else {
    enlarged = realloc(*block, size_t(grown) * entrySize);
  }
  if (!enlarged) return false;
  *block = enlarged;
  *capacity = int(grown);
  return true;
}

// Shrinks a heap array to its count. Inline arrays stay, as cutting them would free nothing, and a
// failed realloc just keeps the larger block.
template <class T>
static void CutArray(const XmlNodeRecord* record, T*& array, int& capacity, int count) {
  if (count == 0) {
    XmlFreeBlock(record, array);
    array = nullptr;
    capacity = 0;
  } else if (capacity > count && !XmlIsInline(record, array)) {
    T* cut = static_cast<T*>(realloc(array, size_t(count) * sizeof(T)));
    if (cut) {
      array = cut;
      capacity = count;
    }
  }
}

// The arrays may move, so pointers to their entries must not be kept across this call.
void XmlCutArrays(XmlNodeRecord* record) {
  CutArray(record, record->children, record->childCapacity, record->childCount);
  CutArray(record, record->texts, record->textCapacity, record->textCount);
  CutArray(record, record->clears, record->clearCapacity, record->clearCount);
  CutArray(record, record->attributes, record->attributeCapacity, record->attributeCount);
  CutArray(record, record->order, record->orderCapacity, XmlItemCount(record));
}

// Enters a new order entry of the kind at the position (room already made) and returns the
// index the new item takes in its kind's array, whose current count is kindCount.
static int PlaceOrderEntry(XmlNodeRecord* record, int kind, int position, int kindCount) {
  // The total must not include the new item yet, so callers raise their count only afterwards.
  int total = XmlItemCount(record);
  if (position < 0 || position >= total) {
    record->order[total] = XmlOrderEntry(kindCount, kind);
    return kindCount;
  }
  // The first later entry of the same kind gives up its index, and it and its followers move up by
  // one. Inserting a child at 1 into child0 text0 child1 gives child0 child1 text0 child2 and
  // returns 1. With no later entry of the kind, the item goes last in its array.
  int* order = record->order;
  memmove(order + position + 1, order + position, size_t(total - position) * sizeof(int));
  int index = kindCount;
  bool found = false;
  for (int j = position + 1; j <= total; ++j) {
    if (XmlOrderKind(order[j]) != kind) continue;
    if (!found) {
      index = XmlOrderIndex(order[j]);
      found = true;
    }
    order[j] += 4;  // index + 1
  }
  order[position] = XmlOrderEntry(index, kind);
  return index;
}

// Stores item at index of an array holding count entries (room already made).
template <class T>
static void InsertAt(T* array, int count, int index, const T& item) {
  memmove(static_cast<void*>(array + index + 1), static_cast<const void*>(array + index),
          size_t(count - index) * sizeof(T));
  array[index] = item;
}

static bool ReserveOrder(XmlNodeRecord* record, int growthStep) {
  // The limit for one kind is applied to the total of all kinds, so no index can exceed it either.
  if (XmlItemCount(record) >= XmlMaxItemsOfKind) return false;
  return XmlReserveIn(record, record->order, record->orderCapacity, XmlItemCount(record),
                      growthStep * 3);
}

static bool InsertChild(XmlNodeRecord* parent, XmlNodeRecord* child, int position, int growthStep) {
  // Both reservations come before the first change, so a failure leaves the parent's items as they
  // were. The child's reference count is left to the caller.
  if (!ReserveOrder(parent, growthStep) ||
      !XmlReserveIn(parent, parent->children, parent->childCapacity, parent->childCount,
                    growthStep))
    return false;
  int index = PlaceOrderEntry(parent, XmlItemChild, position, parent->childCount);
  InsertAt(parent->children, parent->childCount, index, child);
  ++parent->childCount;
  child->parent = parent;
  return true;
}

XmlNodeRecord* XmlAddChildRecord(XmlNodeRecord* parent, wchar_t* name, bool isDeclaration,
                                 int position, int growthStep) {
  XmlNodeRecord* child = XmlNewRecord(name, isDeclaration);
  if (!child) return nullptr;
  if (!InsertChild(parent, child, position, growthStep)) {
    XmlFreeRecord(child);
    return nullptr;
  }
  // This one reference belongs to the parent; a handle for the caller needs its own through Share.
  child->referenceCount = 1;
  return child;
}

// On success the parent takes over a reference the caller already counted. On failure it stays
// with the caller, who must release it.
bool XmlInsertChildRecord(XmlNodeRecord* parent, XmlNodeRecord* child, int position) {
  return InsertChild(parent, child, position, 0);
}

// Takes over text and frees it when there is no room, so the caller must not free it after a null
// result.
wchar_t* XmlAddTextRecord(XmlNodeRecord* record, wchar_t* text, int position, int growthStep) {
  if (!ReserveOrder(record, growthStep) ||
      !XmlReserveIn(record, record->texts, record->textCapacity, record->textCount, growthStep)) {
    free(text);
    return nullptr;
  }
  int index = PlaceOrderEntry(record, XmlItemText, position, record->textCount);
  InsertAt(record->texts, record->textCount, index, text);
  ++record->textCount;
  return text;
}

XmlClearEntry* XmlAddClearRecord(XmlNodeRecord* record, wchar_t* value, const wchar_t* openTag,
                                 const wchar_t* closeTag, int position, int growthStep) {
  if (!ReserveOrder(record, growthStep) ||
      !XmlReserveIn(record, record->clears, record->clearCapacity, record->clearCount,
                    growthStep)) {
    free(value);
    return nullptr;
  }
  XmlClearEntry entry;
  entry.value = value;
  // Only the tag pointers are stored, so the tags must outlive the record and its copies.
  entry.openTag = openTag ? openTag : ClearTagTable[0].open;
  entry.closeTag = closeTag ? closeTag : ClearTagTable[0].close;
  int index = PlaceOrderEntry(record, XmlItemClear, position, record->clearCount);
  InsertAt(record->clears, record->clearCount, index, entry);
  ++record->clearCount;
  return &record->clears[index];
}

// Attributes have no order entry, so they are simply appended. The returned pointer holds only
// until the attribute array next moves or shifts.
XmlAttributeEntry* XmlAddAttributeRecord(XmlNodeRecord* record, wchar_t* name, wchar_t* value,
                                         int growthStep) {
  if (!XmlReserveIn(record, record->attributes, record->attributeCapacity, record->attributeCount,
                    growthStep)) {
    free(name);
    free(value);
    return nullptr;
  }
  XmlAttributeEntry& entry = record->attributes[record->attributeCount++];
  entry.name = name;
  entry.value = value;
  return &entry;
}

// An emptied array is dropped, so the next addition starts again with a fresh block of growthStep
// entries.
template <class T>
static void RemoveAt(const XmlNodeRecord* record, T*& array, int& count, int& capacity, int index) {
  memmove(static_cast<void*>(array + index), static_cast<const void*>(array + index + 1),
          size_t(count - index - 1) * sizeof(T));
  if (--count == 0) {
    XmlFreeBlock(record, array);
    array = nullptr;
    capacity = 0;
  }
}

// Takes the item out of the order and its array only; freeing its text or releasing the child is
// up to the caller.
void XmlRemoveItem(XmlNodeRecord* record, int kind, int index) {
  int total = XmlItemCount(record);
  int target = XmlOrderEntry(index, kind);
  int position = total - 1;  // searched from the end, where the parser removes
  while (position >= 0 && record->order[position] != target) --position;
  if (position < 0) return;
  int* order = record->order;
  memmove(order + position, order + position + 1, size_t(total - position - 1) * sizeof(int));
  // Indexes of a kind ascend along the order, so only entries behind the gap need lowering.
  // Removing child1 from child0 text0 child1 child2 leaves child0 text0 child1.
  for (int j = position; j < total - 1; ++j)
    if (XmlOrderKind(order[j]) == kind) order[j] -= 4;  // index - 1
  if (total == 1) {
    XmlFreeBlock(record, record->order);
    record->order = nullptr;
    record->orderCapacity = 0;
  }
  switch (kind) {
    case XmlItemChild:
      RemoveAt(record, record->children, record->childCount, record->childCapacity, index);
      break;
    case XmlItemText:
      RemoveAt(record, record->texts, record->textCount, record->textCapacity, index);
      break;
    case XmlItemClear:
      RemoveAt(record, record->clears, record->clearCount, record->clearCapacity, index);
      break;
  }
}

// The parent's reference is not dropped but passes to the caller: AddChildNode hands it to the new
// parent, DeleteNodeContent subtracts it.
void XmlDetachRecord(XmlNodeRecord* record) {
  XmlNodeRecord* parent = record->parent;
  if (!parent) return;
  for (int i = parent->childCount - 1; i >= 0; --i) {
    if (parent->children[i] == record) {
      XmlRemoveItem(parent, XmlItemChild, i);
      break;
    }
  }
  record->parent = nullptr;
}

wchar_t* XmlCopySpan(const wchar_t* start, size_t length) {
  // This bound also leaves room for the added NUL. The source needs none, since only length
  // characters are read.
  if (length >= SIZE_MAX / sizeof(wchar_t)) return nullptr;
  wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  memcpy(copy, start, length * sizeof(wchar_t));
  copy[length] = 0;
  return copy;
}

bool XmlNamesEqual(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (FoldLowerAZ(*a) != FoldLowerAZ(*b)) return false;
  // Equal only if both ended together: "ab" and "abc" stop at NUL against c and differ.
  return *a == *b;
}
