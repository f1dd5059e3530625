// The node record behind CXmlNode and the module-internal operations on it.
#pragma once

#include <cstddef>

#include "xml/XmlDocument.h"

// One node. The order array holds one entry per child, text and clear in document order:
// the item's index in its kind's array shifted left by 2, or-ed with its kind (0, 2, 3); the
// entries of one kind list 0, 1, 2, ... in ascending order. The reference count is the
// number of handles plus one while the record sits in a parent's children array; parent is
// not a counted reference.
//
// A parsed record is compact: its arrays and texts lie in the record's own block, behind
// the structure (inlineSize bytes), and that block is carved from a chunk shared with the
// records parsed after it (chunk). Such an array or text is never freed or grown in
// place: blocks are released through XmlFreeBlock, and an array that must grow moves to a
// heap block of its own (XmlReserveIn), so a record mixes both kinds freely.
struct XmlNodeRecord {
  wchar_t* name;  // nullptr for a nameless node
  int childCount;
  int textCount;
  int clearCount;
  int attributeCount;
  unsigned char isDeclaration;
  XmlNodeRecord* parent;
  XmlNodeRecord** children;  // each holds one reference (the parent's)
  wchar_t** texts;
  XmlClearEntry* clears;
  XmlAttributeEntry* attributes;
  int* order;
  int referenceCount;
  // Entries allocated in each array, so that arrays grow geometrically.
  int childCapacity;
  int textCapacity;
  int clearCapacity;
  int attributeCapacity;
  int orderCapacity;
  size_t inlineSize;             // bytes of arrays and texts behind the structure; 0 for none
  struct XmlRecordChunk* chunk;  // nullptr: the record is a heap block of its own
};

// A heap block that records are carved from in turn; it is freed with the last of them once
// its builder has left it.
struct XmlRecordChunk {
  size_t live;  // records in it not yet freed, plus one while a builder fills it
  size_t used;  // bytes handed out, the header's included
};

inline int XmlOrderEntry(int index, int kind) { return (index << 2) | kind; }
// Order entries keep an index in 30 bits: no kind may hold more items.
const int XmlMaxItemsOfKind = (1 << 29) - 1;
inline int XmlOrderKind(int entry) { return entry & 3; }
inline int XmlOrderIndex(int entry) { return entry >> 2; }
inline int XmlItemCount(const XmlNodeRecord* r) {
  return r->childCount + r->textCount + r->clearCount;
}

// Access to the record of a handle, for the module's own files.
struct XmlRecordAccess {
  static XmlNodeRecord* Get(const CXmlNode& node) { return node.m_Record; }
  // A handle that adds a reference to record (nullptr gives the empty node).
  static CXmlNode Share(XmlNodeRecord* record);
  // A handle that takes over one reference the caller already counted.
  static CXmlNode Adopt(XmlNodeRecord* record);
};

// A new record with refcount 0 that owns name; nullptr when out of memory (name is then freed).
XmlNodeRecord* XmlNewRecord(wchar_t* name, bool isDeclaration);
// A new zeroed record with refcount 0 and room for inlineSize bytes behind it (a multiple
// of 8), carved from the builder's chunk (*chunk, replaced by a new one when full; the
// builder holds a reference to it) unless it is large; nullptr when out of memory.
XmlNodeRecord* XmlNewCompactRecord(size_t inlineSize, XmlRecordChunk** chunk);
// Drops the builder's reference to its chunk; nullptr is allowed.
void XmlLeaveChunk(XmlRecordChunk* chunk);
// Chunks not yet freed (a leak check for the tests).
long XmlLiveChunkCount();
inline char* XmlInlineArea(XmlNodeRecord* record) { return reinterpret_cast<char*>(record + 1); }
// true when block lies in the record's own block (then it is not freed on its own).
bool XmlIsInline(const XmlNodeRecord* record, const void* block);
// Frees a text or array of the record unless it is inline; nullptr is allowed.
void XmlFreeBlock(const XmlNodeRecord* record, void* block);
// Frees the record's contents and the record itself.
void XmlFreeRecord(XmlNodeRecord* record);
// The number of records allocated and not yet freed in the process (a leak and double-free
// check for the tests).
long XmlLiveRecordCount();
// Drops one reference; at 0 the record is freed with every child that nothing else holds.
// Iterative, whatever the depth.
void XmlReleaseRecord(XmlNodeRecord* record);
// Frees the record's texts, entries, name and arrays and zeroes it (the record stays).
void XmlFreeContents(XmlNodeRecord* record);

// Makes room for one more entry in an array of count entries: the first block holds
// growthStep entries (1 for 0), later blocks at least double, so n adds cost O(n). false
// when out of memory (the array is then unchanged).
// An array of a record's (owner not nullptr) that is inline moves to a heap block when it grows.
bool XmlReserveBytes(const XmlNodeRecord* owner, void** block, int* capacity, int count,
                     size_t entrySize, int growthStep);
template <class T>
inline bool XmlReserveIn(const XmlNodeRecord* owner, T*& array, int& capacity, int count,
                         int growthStep) {
  void* block = array;
  if (!XmlReserveBytes(owner, &block, &capacity, count, sizeof(T), growthStep)) return false;
  array = static_cast<T*>(block);
  return true;
}
template <class T>
inline bool XmlReserve(T*& array, int& capacity, int count, int growthStep) {
  return XmlReserveIn(static_cast<const XmlNodeRecord*>(nullptr), array, capacity, count,
                      growthStep);
}
// Cuts every heap array of the record to its exact size (inline arrays stay).
void XmlCutArrays(XmlNodeRecord* record);

// Add operations on the record; ownership of the texts passes in (freed when nothing is
// added). A new child has refcount 1 (the parent's reference). nullptr when out of memory.
XmlNodeRecord* XmlAddChildRecord(XmlNodeRecord* parent, wchar_t* name, bool isDeclaration,
                                 int position, int growthStep);
wchar_t* XmlAddTextRecord(XmlNodeRecord* record, wchar_t* text, int position, int growthStep);
XmlClearEntry* XmlAddClearRecord(XmlNodeRecord* record, wchar_t* value, const wchar_t* openTag,
                                 const wchar_t* closeTag, int position, int growthStep);
XmlAttributeEntry* XmlAddAttributeRecord(XmlNodeRecord* record, wchar_t* name, wchar_t* value,
                                         int growthStep);
// Puts an existing parentless child record (whose reference the parent takes over) at the
// order position. false when out of memory.
bool XmlInsertChildRecord(XmlNodeRecord* parent, XmlNodeRecord* child, int position);

// Removes the item of the kind and index (child, text or clear) from the order array and its
// kind's array, lowering later indexes of that kind; the item itself is not freed. Arrays
// that become empty are freed.
void XmlRemoveItem(XmlNodeRecord* record, int kind, int index);
// Takes the record out of its parent (children and order); the parent's reference passes
// to the caller.
void XmlDetachRecord(XmlNodeRecord* record);

// A malloc'ed copy of length characters and a NUL; nullptr when out of memory.
wchar_t* XmlCopySpan(const wchar_t* start, size_t length);

// Equality with only A-Z folded; nullptr equals nothing.
bool XmlNamesEqual(const wchar_t* a, const wchar_t* b);
