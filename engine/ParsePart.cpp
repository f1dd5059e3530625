#include "engine/ParsePart.h"

#include <utility>

namespace NQuorvel {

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
  pending.swap(children);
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
