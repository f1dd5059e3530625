// The program's memcpy and memmove. Strings copy short runs of memory all the time, and the
// C runtime's versions walk alignment steps one byte, word and double word at a time before
// any wide move (under Wine a quarter of a loop's time went there). These copy up to 64 bytes
// with a few overlapping wide loads and stores, runs up to 2 KB in 32-byte steps, and longer
// ones with the processor's string move. Both are safe for overlapping ranges: memcpy is memmove.
#include "foundation/MemoryCopy.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Loads first, stores after: correct however the two ranges overlap.
template <size_t N>
inline void MoveTwo(unsigned char* dst, const unsigned char* src, size_t n) {
  unsigned char head[N], tail[N];
  __builtin_memcpy(head, src, N);
  __builtin_memcpy(tail, src + n - N, N);
  __builtin_memcpy(dst, head, N);
  __builtin_memcpy(dst + n - N, tail, N);
}

// n <= 64.
inline void MoveShort(unsigned char* dst, const unsigned char* src, size_t n) {
  if (n >= 32) {
    MoveTwo<32>(dst, src, n);
  } else if (n >= 16) {
    MoveTwo<16>(dst, src, n);
  } else if (n >= 8) {
    MoveTwo<8>(dst, src, n);
  } else if (n >= 4) {
    MoveTwo<4>(dst, src, n);
  } else if (n >= 2) {
    MoveTwo<2>(dst, src, n);
  } else if (n == 1) {
    *dst = *src;
  }
}

// Ascending, as if one byte after another, so also right for a destination below an
// overlapping source: 32-byte steps (each loaded before it is stored, and never storing
// where a later step still reads) with the last 32 bytes loaded first; long runs with the
// processor's string move, whose start-up costs more than short runs take.
inline void MoveUp(unsigned char* dst, const unsigned char* src, size_t n) {
  if (n > 2048) {
    __asm__ volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
    return;
  }
  unsigned char tail[32];
  __builtin_memcpy(tail, src + n - 32, 32);
  for (size_t i = 0; i + 32 <= n; i += 32) {
    unsigned char chunk[32];
    __builtin_memcpy(chunk, src + i, 32);
    __builtin_memcpy(dst + i, chunk, 32);
  }
  __builtin_memcpy(dst + n - 32, tail, 32);
}

// Descending in 16-byte steps, each loaded before it is stored, for a destination above an
// overlapping source; the first n % 16 bytes last.
inline void MoveDown(unsigned char* dst, const unsigned char* src, size_t n) {
  while (n >= 16) {
    n -= 16;
    unsigned char chunk[16];
    __builtin_memcpy(chunk, src + n, 16);
    __builtin_memcpy(dst + n, chunk, 16);
  }
  MoveShort(dst, src, n);
}

typedef void* (*CopyFunction)(void* dest, const void* source, size_t n);
CopyFunction g_RuntimeMemmove = nullptr;  // set: every copy goes to the C runtime's

}  // namespace

extern "C" {

void* QuorvelMemmove(void* dest, const void* source, size_t n) {
  if (__builtin_expect(g_RuntimeMemmove != nullptr, 0)) return g_RuntimeMemmove(dest, source, n);
  unsigned char* dst = static_cast<unsigned char*>(dest);
  const unsigned char* src = static_cast<const unsigned char*>(source);
  if (n <= 64) MoveShort(dst, src, n);
  else if (uintptr_t(dst) - uintptr_t(src) >= n) MoveUp(dst, src, n);  // below, or apart
  else MoveDown(dst, src, n);
  return dest;
}

void* memmove(void* dest, const void* source, size_t n) __attribute__((alias("QuorvelMemmove")));
void* memcpy(void* dest, const void* source, size_t n) __attribute__((alias("QuorvelMemmove")));

}  // extern "C"

namespace NQuorvel {

bool UseRuntimeMemoryCopy(bool use) {
  if (!use) {
    g_RuntimeMemmove = nullptr;
    return true;
  }
  HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
  FARPROC move = runtime ? GetProcAddress(runtime, "memmove") : nullptr;
  if (!move) return false;
  g_RuntimeMemmove = reinterpret_cast<CopyFunction>(reinterpret_cast<void (*)()>(move));
  return true;
}

}  // namespace NQuorvel
