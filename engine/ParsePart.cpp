#include "engine/ParsePart.h"

#include <utility>

namespace NQuorvel {

CParsePart::CParsePart() : type(PartRoot) {}

CParsePart::CParsePart(uint32_t partType) : type(partType) {}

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
