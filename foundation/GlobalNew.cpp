// The program's operator new and delete: every C++ allocation goes to the small-block
// allocator. This file holds nothing else, so a program that brings its own operator new
// (the fuzz program's guarded blocks) links without it.
#include <new>

#include "foundation/SmallBlockHeap.h"

namespace {

// As the standard asks: call the new-handler until it gives up, then throw.
void* AllocateOrThrow(std::size_t size) {
  for (;;) {
    if (void* block = SmallBlockAllocate(size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return AllocateOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* block) noexcept { SmallBlockFree(block); }
void operator delete[](void* block) noexcept { SmallBlockFree(block); }
void operator delete(void* block, std::size_t) noexcept { SmallBlockFree(block); }
void operator delete[](void* block, std::size_t) noexcept { SmallBlockFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { SmallBlockFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { SmallBlockFree(block); }
