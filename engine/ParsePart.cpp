#include "engine/ParsePart.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace NQuorvel {

CParsePartList::CParsePartList(const CParsePartList& other) {
  if (other.size() > 1) Reallocate(uint32_t(other.size()));
  for (const CParsePartHandle& handle : other) push_back(handle);
}

CParsePartList& CParsePartList::operator=(const CParsePartList& other) {
  if (this != &other) {
    // Copying a list of handles only raises the parts' counts; the parts themselves stay shared.
    CParsePartList copy(other);  // taken before the old handles go: they may hold `other`
    *this = std::move(copy);
  }
  return *this;
}

CParsePartList& CParsePartList::operator=(CParsePartList&& other) noexcept {
  if (this == &other) return *this;
  // The head is taken out before clear(), which may delete the part that holds the other list.
  CParsePart* head = other.m_Head.m_Part;
  other.m_Head.m_Part = nullptr;
  clear();
  m_Head.m_Part = head;
  return *this;
}

void CParsePartList::push_back(CParsePartHandle&& handle) {
  if (empty()) {
    // A null handle still counts as a child, so it needs a block.
    if (handle.m_Part) {
      m_Head = std::move(handle);
      return;
    }
    Reallocate(2);
  }
  CBlock* block = Block();
  // No block here means a lone child, which Reallocate moves into slot 0. After that a full block
  // doubles, so capacities run 2, 4, 8.
  if (!block) {
    Reallocate(2);
    block = Block();
  } else if (block->count == block->capacity) {
    Reallocate(block->count * 2);
    block = Block();
  }
  new (block->Items() + block->count) CParsePartHandle(std::move(handle));
  ++block->count;
}

void CParsePartList::clear() {
  CBlock* block = Block();
  if (!block) {
    m_Head.Release();
    return;
  }
  // Nulling the head first keeps its own destructor from releasing the marked block address as if
  // it were a part.
  m_Head.m_Part = nullptr;
  CParsePartHandle* items = block->Items();
  for (uint32_t i = 0; i < block->count; ++i) items[i].~CParsePartHandle();
  ::operator delete(block);
}

void CParsePartList::shrink_to_fit() {
  CBlock* block = Block();
  if (!block || block->capacity == block->count) return;
  // A lone null handle keeps its block, since a null head would read as no children.
  if (block->count == 1 && block->Items()[0].m_Part) {
    CParsePart* only = block->Items()[0].m_Part;
    ::operator delete(block);
    m_Head.m_Part = only;
  } else if (block->count == 0) {
    ::operator delete(block);
    m_Head.m_Part = nullptr;
  } else {
    Reallocate(block->count);
  }
}

// A handle is one pointer that nothing else points to: moving handles is copying them.
void CParsePartList::Reallocate(uint32_t capacity) {
  CBlock* old = Block();
  const uint32_t count = old ? old->count : (m_Head.m_Part ? 1 : 0);
  if (capacity < count) capacity = count;
  if (capacity < 2) capacity = 2;
  CBlock* block =
      static_cast<CBlock*>(::operator new(sizeof(CBlock) + capacity * sizeof(CParsePartHandle)));
  static_assert(alignof(std::max_align_t) >= 2, "blocks leave the lowest bit free");
  block->count = count;
  block->capacity = capacity;
  if (old) {
    std::memcpy(static_cast<void*>(block->Items()), old->Items(), count * sizeof(CParsePartHandle));
    ::operator delete(old);
  } else if (count == 1) {
    new (block->Items()) CParsePartHandle();  // the single child moves into the block
    block->Items()[0].m_Part = m_Head.m_Part;
  }
  SetBlock(block);
}

CParsePart::CParsePart() : type(PartRoot), m_Handles(0) {}

CParsePart::CParsePart(uint32_t partType) : type(partType), m_Handles(0) {}

// The copy starts at zero handles because the existing ones point to the source; assignment
// likewise leaves the target's count alone.
CParsePart::CParsePart(const CParsePart& other)
    : position(other.position),
      name(other.name),
      value(other.value),
      children(other.children),
      prepared(other.prepared),
      type(other.type),
      m_Handles(0) {}

CParsePart& CParsePart::operator=(const CParsePart& other) {
  position = other.position;
  name = other.name;
  value = other.value;
  children = other.children;
  prepared = other.prepared;
  type = other.type;
  return *this;
}

CParsePart::~CParsePart() {
  if (children.empty()) return;
  // Handles still to release. A child whose last handle this is gives up its own children
  // to the list first, so deleting it never reaches further down.
  std::vector<CParsePartHandle> pending;
  pending.reserve(children.size());
  for (CParsePartHandle& child : children) pending.push_back(std::move(child));
  children.clear();
  while (!pending.empty()) {
    CParsePartHandle handle(std::move(pending.back()));
    pending.pop_back();
    CParsePart* part = handle.Get();
    // A count of 1 means this handle is the last, so the part dies at the end of this pass with no
    // children left. With a count of 2 it only drops to 1 and the part keeps its children.
    if (part && handle.GetCount() == 1 && !part->children.empty()) {
      for (CParsePartHandle& child : part->children) pending.push_back(std::move(child));
      part->children.clear();
    }
  }
}

}  // namespace NQuorvel
