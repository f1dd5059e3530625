#include "engine/ParsePart.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace NQuorvel {

CParsePartList::CParsePartList(const CParsePartList& other) : m_Block(nullptr) {
  if (other.empty()) return;
  Reallocate(uint32_t(other.size()));
  for (const CParsePartHandle& handle : other) push_back(handle);
}

CParsePartList& CParsePartList::operator=(const CParsePartList& other) {
  if (this != &other) {
    CParsePartList copy(other);  // taken before the old handles go: they may hold `other`
    *this = std::move(copy);
  }
  return *this;
}

CParsePartList& CParsePartList::operator=(CParsePartList&& other) noexcept {
  if (this == &other) return *this;
  CBlock* block = other.m_Block;
  other.m_Block = nullptr;
  clear();
  m_Block = block;
  return *this;
}

void CParsePartList::push_back(CParsePartHandle&& handle) {
  const uint32_t count = uint32_t(size());
  if (!m_Block || count == m_Block->capacity) Reallocate(count ? count * 2 : 1);
  new (m_Block->Items() + count) CParsePartHandle(std::move(handle));
  m_Block->count = count + 1;
}

void CParsePartList::clear() {
  CBlock* block = m_Block;
  if (!block) return;
  m_Block = nullptr;
  CParsePartHandle* items = block->Items();
  for (uint32_t i = 0; i < block->count; ++i) items[i].~CParsePartHandle();
  ::operator delete(block);
}

void CParsePartList::shrink_to_fit() {
  if (m_Block && m_Block->capacity > m_Block->count) Reallocate(m_Block->count);
}

// A handle is one pointer that nothing else points to: moving handles is copying them.
void CParsePartList::Reallocate(uint32_t capacity) {
  CBlock* old = m_Block;
  const uint32_t count = old ? old->count : 0;
  if (capacity == 0) {
    ::operator delete(old);
    m_Block = nullptr;
    return;
  }
  CBlock* block =
      static_cast<CBlock*>(::operator new(sizeof(CBlock) + capacity * sizeof(CParsePartHandle)));
  block->count = count;
  block->capacity = capacity;
  if (old) {
    std::memcpy(static_cast<void*>(block->Items()), old->Items(),
                count * sizeof(CParsePartHandle));
    ::operator delete(old);
  }
  m_Block = block;
}

CParsePart::CParsePart() : type(PartRoot), m_Handles(0) {}

CParsePart::CParsePart(uint32_t partType) : type(partType), m_Handles(0) {}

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
    if (part && handle.GetCount() == 1 && !part->children.empty()) {
      for (CParsePartHandle& child : part->children) pending.push_back(std::move(child));
      part->children.clear();
    }
  }
}

}  // namespace NQuorvel
