// Every replaceable operator new and delete in terms of two functions the including program
// defines; include it in one file of the program. site is the address the allocation returns
// to (addr2line on the program names the allocating call); ReplacedAllocate throws
// std::bad_alloc when it cannot serve.
#pragma once

#include <cstddef>
#include <new>

void* ReplacedAllocate(std::size_t size, const void* site);
void ReplacedRelease(void* block) noexcept;

void* operator new(std::size_t size) { return ReplacedAllocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) {
  return ReplacedAllocate(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ReplacedAllocate(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ReplacedAllocate(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { ReplacedRelease(block); }
void operator delete[](void* block) noexcept { ReplacedRelease(block); }
void operator delete(void* block, std::size_t) noexcept { ReplacedRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { ReplacedRelease(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ReplacedRelease(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ReplacedRelease(block); }
