// The program's memcpy and memmove. Strings copy short runs of memory all the time, and the
// C runtime's versions walk alignment steps one byte, word and double word at a time before
// any wide move (under Wine a quarter of a loop's time went there). With SSE2 these copy up to
// 64 bytes with a few overlapping wide loads and stores, runs up to 2 KB in 32-byte steps, and
// longer ones with the processor's string move; without it, in 4-byte words. Both are safe
// for overlapping ranges: memcpy is memmove.
#include "foundation/MemoryCopy.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Descending in steps of T, each loaded before it is stored, for a destination above an
// overlapping source; gives the count of the first bytes left, fewer than a step.
template <typename T>
inline size_t MoveStepsDown(unsigned char* dst, const unsigned char* src, size_t n) {
  while (n >= sizeof(T)) {
    n -= sizeof(T);
    T step;
    __builtin_memcpy(&step, src + n, sizeof(T));
    __builtin_memcpy(dst + n, &step, sizeof(T));
  }
  return n;
}

#if defined(__SSE2__)
// Loads first, stores after: correct however the two ranges overlap. The pieces are held in
// scalar or vector values, which stay in registers (byte arrays went through the stack).
template <typename T>
inline void MoveTwo(unsigned char* dst, const unsigned char* src, size_t n) {
  T head, tail;
  __builtin_memcpy(&head, src, sizeof(T));
  __builtin_memcpy(&tail, src + n - sizeof(T), sizeof(T));
  __builtin_memcpy(dst, &head, sizeof(T));
  __builtin_memcpy(dst + n - sizeof(T), &tail, sizeof(T));
}

typedef long long Vector16 __attribute__((vector_size(16)));

// 32 < n <= 64: the first two and the last two 16-byte pieces.
inline void MoveFour16(unsigned char* dst, const unsigned char* src, size_t n) {
  Vector16 a, b, c, d;
  __builtin_memcpy(&a, src, 16);
  __builtin_memcpy(&b, src + 16, 16);
  __builtin_memcpy(&c, src + n - 32, 16);
  __builtin_memcpy(&d, src + n - 16, 16);
  __builtin_memcpy(dst, &a, 16);
  __builtin_memcpy(dst + 16, &b, 16);
  __builtin_memcpy(dst + n - 32, &c, 16);
  __builtin_memcpy(dst + n - 16, &d, 16);
}

// n <= 64.
inline void MoveShort(unsigned char* dst, const unsigned char* src, size_t n) {
  if (n > 32) {
    MoveFour16(dst, src, n);
  } else if (n >= 16) {
    MoveTwo<Vector16>(dst, src, n);
  } else if (n >= 8) {
    MoveTwo<uint64_t>(dst, src, n);
  } else if (n >= 4) {
    MoveTwo<uint32_t>(dst, src, n);
  } else if (n >= 2) {
    MoveTwo<uint16_t>(dst, src, n);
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
  Vector16 tail0, tail1;
  __builtin_memcpy(&tail0, src + n - 32, 16);
  __builtin_memcpy(&tail1, src + n - 16, 16);
  for (size_t i = 0; i + 32 <= n; i += 32) {
    Vector16 chunk0, chunk1;
    __builtin_memcpy(&chunk0, src + i, 16);
    __builtin_memcpy(&chunk1, src + i + 16, 16);
    __builtin_memcpy(dst + i, &chunk0, 16);
    __builtin_memcpy(dst + i + 16, &chunk1, 16);
  }
  __builtin_memcpy(dst + n - 32, &tail0, 16);
  __builtin_memcpy(dst + n - 16, &tail1, 16);
}

// Descending in 16-byte steps for a destination above an overlapping source; the first
// n % 16 bytes last.
inline void MoveDown(unsigned char* dst, const unsigned char* src, size_t n) {
  MoveShort(dst, src, MoveStepsDown<Vector16>(dst, src, n));
}

#endif

// Without SSE2 (the 32-bit build targets processors that may lack it) there are too few
// registers to hold a short run whole: runs are copied in 4-byte words in the direction
// that is safe for the overlap, each word loaded before it is stored.
#if !defined(__SSE2__)
inline void MoveWordsUp(unsigned char* dst, const unsigned char* src, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t word;
    __builtin_memcpy(&word, src + i, 4);
    __builtin_memcpy(dst + i, &word, 4);
  }
  for (; i < n; ++i) dst[i] = src[i];
}

inline void MoveWordsDown(unsigned char* dst, const unsigned char* src, size_t n) {
  n = MoveStepsDown<uint32_t>(dst, src, n);
  while (n) {
    --n;
    dst[n] = src[n];
  }
}

#endif

typedef void* (*CopyFunction)(void* dest, const void* source, size_t n);
CopyFunction g_RuntimeMemmove = nullptr;  // set: every copy goes to the C runtime's

}  // namespace

extern "C" {

void* QuorvelMemmove(void* dest, const void* source, size_t n) {
  if (__builtin_expect(g_RuntimeMemmove != nullptr, 0)) return g_RuntimeMemmove(dest, source, n);
  unsigned char* dst = static_cast<unsigned char*>(dest);
  const unsigned char* src = static_cast<const unsigned char*>(source);
  const bool ascending = uintptr_t(dst) - uintptr_t(src) >= n;  // below, or apart
#if defined(__SSE2__)
  if (n <= 64) MoveShort(dst, src, n);
  else if (ascending) MoveUp(dst, src, n);
  else MoveDown(dst, src, n);
#else
  if (n > 2048 && ascending)
    __asm__ volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
  else if (ascending) MoveWordsUp(dst, src, n);
  else MoveWordsDown(dst, src, n);
#endif
  return dest;
}

void* memmove(void* dest, const void* source, size_t n) __attribute__((alias("QuorvelMemmove")));
void* memcpy(void* dest, const void* source, size_t n) __attribute__((alias("QuorvelMemmove")));

}  // extern "C"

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
