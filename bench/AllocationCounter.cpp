#include "bench/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
unsigned long long g_Allocations = 0;  // the benchmark runs on one thread

void* Allocate(std::size_t size) {
  ++g_Allocations;
  void* block = std::malloc(size ? size : 1);
  if (!block) std::abort();  // the benchmark cannot go on without memory
  return block;
}
}  // namespace

namespace NQuorvelBench {
unsigned long long AllocationCount() { return g_Allocations; }
}  // namespace NQuorvelBench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
