// CParsePart: one node of a parsed template, shared through CParsePartHandle. Deleting a
// part releases its children's handles; a subtree lives while any handle to it does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/ErrorText.h"
#include "engine/PreparedCall.h"
#include "engine/RefCounter.h"

namespace NQuorvel {

struct CParsePart;
typedef CRefCounter<CParsePart*, &PtrDeleter<CParsePart*>> CParsePartHandle;

// Values of CParsePart::type.
enum ParsePartType : uint32_t {
  PartRoot = 0,       // the whole template: children are literals and calls
  PartLiteral = 1,    // value: the text as written (doubled delimiters still doubled)
  PartCall = 2,       // name: the function; children: its arguments in written order
  PartFlag = 3,       // name only
  PartQuoted = 4,     // value: the quoted text, doubled quotes made single
  PartQualifier = 5,  // value: the qualifier as written
  PartContent = 6,    // children: literals and calls, like the root
};

struct CParsePart {
  CParsePart();
  explicit CParsePart(uint32_t partType);
  CParsePart(const CParsePart&) = default;  // shares the children, copies the rest
  CParsePart& operator=(const CParsePart&) = default;
  // Releases the children without recursion, so a tree of any depth can be dropped.
  ~CParsePart();

  // A template has many parts: each lives in a block of a pool (engine/BlockPool.h).
  static void* operator new(size_t size) {
    if (size == sizeof(CParsePart)) return CBlockPool<PooledSize(sizeof(CParsePart))>::Allocate();
    return ::operator new(size);
  }
  static void operator delete(void* block, size_t size) {
    if (size == sizeof(CParsePart)) CBlockPool<PooledSize(sizeof(CParsePart))>::Free(block);
    else ::operator delete(block);
  }

  uint32_t type;
  SourcePosition position;  // first character of the literal, function name or argument name
  std::wstring name;
  std::wstring value;
  std::vector<CParsePartHandle> children;
  CPreparedCall prepared;  // a call's function object from its first evaluation on
};

}  // namespace NQuorvel
