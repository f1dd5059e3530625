#include "tests/fuzz/FuzzGuard.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <cstdio>
#include <malloc.h>
#include <new>

#include "engine/BlockPool.h"
#include "tests/fuzz/ReplacedNew.h"

namespace {

// The current input. Written by the fuzzing thread between inputs, read by the handlers.
struct Current {
  const char* target;
  uint64_t seed;
  uint64_t iteration;
  const wchar_t* text;
  size_t length;
};
Current g_Current = {"none", 0, 0, nullptr, 0};
std::atomic<ULONGLONG> g_StartTick(0);  // 0 = no input running
std::atomic<unsigned> g_BudgetMs(0);
std::atomic<unsigned> g_BoxesPressed(0);
std::atomic<LONG> g_Dying(0);
wchar_t g_Folder[MAX_PATH];

size_t g_MaxLength = 0;
bool g_OverrunIsSlow = false;
char g_Program[MAX_PATH];  // this program's file name, for the replay note
std::atomic<size_t> g_LiveBytes(0);
size_t g_MemoryLimit = SIZE_MAX;

// Allocation-free text building into fixed buffers.
struct FixedText {
  char text[1024];
  size_t length = 0;
  void Add(const char* s) {
    while (*s && length + 1 < sizeof text) text[length++] = *s++;
    text[length] = 0;
  }
  void AddNumber(uint64_t n) {
    char digits[24];
    int k = 0;
    do {
      digits[k++] = char('0' + n % 10);
      n /= 10;
    } while (n);
    while (k > 0 && length + 1 < sizeof text) text[length++] = digits[--k];
    text[length] = 0;
  }
  void AddHex(uint64_t n, int digits = 8) {
    static const char hex[] = "0123456789ABCDEF";
    Add("0x");
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
      if (length + 1 < sizeof text) text[length++] = hex[(n >> shift) & 15];
    text[length] = 0;
  }
};

void WidenInto(wchar_t* out, size_t capacity, const wchar_t* folder, const char* name) {
  size_t k = 0;
  for (; folder[k] && k + 1 < capacity; ++k) out[k] = folder[k];
  if (k + 1 < capacity) out[k++] = L'\\';
  for (; *name && k + 1 < capacity; ++name) out[k++] = wchar_t(*name);
  out[k] = 0;
}

HANDLE OpenForWrite(const wchar_t* path, bool append) {
  return CreateFileW(path, append ? FILE_APPEND_DATA : GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteAll(HANDLE file, const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    DWORD chunk = bytes > (1u << 20) ? (1u << 20) : DWORD(bytes), written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return;
    p += written;
    bytes -= written;
  }
}

// The input with every unit outside printable ASCII as \uXXXX (line feeds kept).
void WriteReadable(HANDLE file, const wchar_t* text, size_t length) {
  static const char hex[] = "0123456789ABCDEF";
  char buffer[4096];
  size_t used = 0;
  for (size_t i = 0; i < length; ++i) {
    if (used + 8 > sizeof buffer) {
      WriteAll(file, buffer, used);
      used = 0;
    }
    wchar_t c = text[i];
    if (c == L'\n' || (c >= 0x20 && c < 0x7F && c != L'\\')) {
      buffer[used++] = char(c);
    } else if (c == L'\\') {
      buffer[used++] = '\\';
      buffer[used++] = '\\';
    } else {
      buffer[used++] = '\\';
      buffer[used++] = 'u';
      for (int shift = 12; shift >= 0; shift -= 4) buffer[used++] = hex[(c >> shift) & 15];
    }
  }
  WriteAll(file, buffer, used);
}

[[noreturn]] void Die(const char* kind, const char* detail, int exitCode) {
  // The first fault writes; a second one (the hung thread crashing meanwhile) only ends.
  // A hung thread is not suspended: it might hold a lock that writing the files needs.
  if (g_Dying.exchange(1) == 0) CFuzzGuard::WriteFinding(kind, detail);
  TerminateProcess(GetCurrentProcess(), UINT(exitCode));
  for (;;) Sleep(1000);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  FixedText detail;
  detail.Add("exception ");
  detail.AddHex(info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0);
  if (info && info->ExceptionRecord) {
    detail.Add(" at ");
    detail.AddHex(uint64_t(uintptr_t(info->ExceptionRecord->ExceptionAddress)) & 0xFFFFFFFFu);
  }
  Die("crash", detail.text, kFuzzExitCrash);
}

void OnTerminate() {
  Die("crash", "std::terminate (an exception left the system's code)", kFuzzExitTerminate);
}

void OnAbort(int) { Die("crash", "abort", kFuzzExitTerminate); }

DWORD WINAPI Watchdog(LPVOID) {
  for (;;) {
    Sleep(25);
    ULONGLONG start = g_StartTick.load();
    if (!start) continue;
    if (GetTickCount64() - start > g_BudgetMs.load() && g_StartTick.load() == start) {
      if (g_OverrunIsSlow) TerminateProcess(GetCurrentProcess(), kFuzzExitSlow);
      FixedText detail;
      detail.Add("no end after ");
      detail.AddNumber(g_BudgetMs.load());
      detail.Add(" ms");
      Die("hang", detail.text, kFuzzExitHang);
    }
  }
}

BOOL CALLBACK PressBox(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32770") != 0) return TRUE;
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ++g_BoxesPressed;
  return TRUE;
}

// Held by the box presser while it enumerates windows and by HeapsValid while it validates:
// under Wine's checking heap, validating the process heap on one thread while another
// enumerates windows now and then reports a freed block written to (the fill of a fresh
// block inside one still waiting to be freed), with no fault of the program's: a program of
// a few lines that does only these two things shows it (wine/ValidateWhileEnumerating.cpp),
// and so does no single thread doing both.
SRWLOCK g_WindowsOrValidation = SRWLOCK_INIT;

DWORD WINAPI BoxPresser(LPVOID) {
  for (;;) {
    Sleep(50);
    if (!g_StartTick.load()) continue;
    AcquireSRWLockExclusive(&g_WindowsOrValidation);
    EnumWindows(PressBox, 0);
    ReleaseSRWLockExclusive(&g_WindowsOrValidation);
  }
}

// A C++ block: a header with its size, the address its allocation returns to and a mark,
// the caller's bytes, then a guard of known bytes; a write past the end or a second release
// is found when the block goes. A released block is filled with a pattern and held back in a
// bounded quarantine before the C heap gets it: a write into it is found when it leaves the
// quarantine or at the next validation, with its size and the allocating call.
const uint64_t kLiveMark = 0x51554f52564c4956ull;  // "VILVROUQ"
const uint64_t kFreedMark = 0x51554f5244454546ull;
const size_t kHeader = 32, kGuard = 16;
const unsigned char kGuardByte = 0xAB;
const unsigned char kReleasedByte = 0xDD;
const uint64_t kReleasedWord = 0xDDDDDDDDDDDDDDDDull;

struct CBlockHeader {
  uint64_t size;
  const void* site;  // the return address of operator new: addr2line on the program names it
  uint64_t unused;
  uint64_t mark;
};
static_assert(sizeof(CBlockHeader) == kHeader, "the header keeps the heap's alignment");

// Oldest first; at most kQuarantineBlocks blocks and kQuarantineBytes bytes (a larger block
// waits alone).
const size_t kQuarantineBlocks = 4096;
const size_t kQuarantineBytes = size_t(32) << 20;
CBlockHeader* g_Quarantine[kQuarantineBlocks];
size_t g_QuarantineFirst = 0, g_QuarantineCount = 0, g_QuarantineBytes = 0;
SRWLOCK g_QuarantineLock = SRWLOCK_INIT;

void ReportDamage(const char* what, size_t size, size_t offset, const void* site) {
  FixedText detail;
  detail.Add(what);
  detail.Add(" of ");
  detail.AddNumber(size);
  detail.Add(" bytes written at offset ");
  detail.AddNumber(offset);
  detail.Add(" after its release (allocated at ");
  detail.AddHex(uint64_t(uintptr_t(site)), 16);
  detail.Add(")");
  Die("heap", detail.text, kFuzzExitHeap);
}

// The offset of the first byte that is not the pattern, or size when all are.
size_t FirstUnlike(const unsigned char* bytes, size_t size) {
  size_t i = 0;
  for (; i < size && (uintptr_t(bytes + i) & 7); ++i)
    if (bytes[i] != kReleasedByte) return i;
  for (; i + 8 <= size; i += 8)
    if (*reinterpret_cast<const uint64_t*>(bytes + i) != kReleasedWord) break;
  for (; i < size; ++i)
    if (bytes[i] != kReleasedByte) return i;
  return size;
}

void CheckReleased(const CBlockHeader* header) {
  const size_t size = size_t(header->size);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(header) + kHeader;
  const size_t offset = FirstUnlike(bytes, size + kGuard);
  if (offset != size + kGuard || header->mark != kFreedMark)
    ReportDamage("a C++ block", size, offset, header->site);
}

void* Allocate(size_t size, const void* site) {
  if (size > g_MemoryLimit || g_LiveBytes.load() > g_MemoryLimit - size) throw std::bad_alloc();
  unsigned char* block = static_cast<unsigned char*>(malloc(kHeader + size + kGuard));
  if (!block) throw std::bad_alloc();
  CBlockHeader* header = reinterpret_cast<CBlockHeader*>(block);
  header->size = size;
  header->site = site;
  header->unused = 0;
  header->mark = kLiveMark;
  memset(block + kHeader + size, kGuardByte, kGuard);
  g_LiveBytes += size;
  return block + kHeader;
}

void Release(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  CBlockHeader* header = reinterpret_cast<CBlockHeader*>(block);
  if (header->mark != kLiveMark)
    Die("heap",
        header->mark == kFreedMark ? "a C++ block released twice"
                                   : "a C++ block with a damaged header",
        kFuzzExitHeap);
  const size_t size = size_t(header->size);
  for (size_t i = 0; i < kGuard; ++i)
    if (block[kHeader + size + i] != kGuardByte)
      Die("heap", "a C++ block written past its end", kFuzzExitHeap);
  header->mark = kFreedMark;
  g_LiveBytes -= size;
  memset(block + kHeader, kReleasedByte, size + kGuard);
  AcquireSRWLockExclusive(&g_QuarantineLock);
  // The oldest leave, checked, until the new one fits.
  while (g_QuarantineCount > 0 &&
         (g_QuarantineCount == kQuarantineBlocks || g_QuarantineBytes + size > kQuarantineBytes)) {
    CBlockHeader* oldest = g_Quarantine[g_QuarantineFirst];
    g_QuarantineFirst = (g_QuarantineFirst + 1) % kQuarantineBlocks;
    --g_QuarantineCount;
    g_QuarantineBytes -= size_t(oldest->size);
    CheckReleased(oldest);
    free(oldest);
  }
  g_Quarantine[(g_QuarantineFirst + g_QuarantineCount) % kQuarantineBlocks] = header;
  ++g_QuarantineCount;
  g_QuarantineBytes += size;
  ReleaseSRWLockExclusive(&g_QuarantineLock);
}

// Every block in the quarantine still holds its pattern.
void CheckAllReleased() {
  AcquireSRWLockExclusive(&g_QuarantineLock);
  for (size_t k = 0; k < g_QuarantineCount; ++k)
    CheckReleased(g_Quarantine[(g_QuarantineFirst + k) % kQuarantineBlocks]);
  ReleaseSRWLockExclusive(&g_QuarantineLock);
}

// The engine's pools take every record from operator new, so that the guard checks them as
// any block, from their first record on, before any static object of the program is made.
struct CDirectPools {
  CDirectPools() { NQuorvel::CBlockPoolSettings::direct = true; }
} g_DirectPools __attribute__((init_priority(101)));

}  // namespace

// Every C++ allocation goes through the cap, the guard and the quarantine.
void* ReplacedAllocate(size_t size, const void* site) { return Allocate(size, site); }
void ReplacedRelease(void* block) noexcept { Release(block); }

void CFuzzGuard::Install(const std::wstring& findingsFolder, bool pressBoxes) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const wchar_t* name = wcsrchr(program, L'\\') ? wcsrchr(program, L'\\') + 1 : program;
  for (size_t k = 0; name[k] && k + 1 < MAX_PATH; ++k)
    g_Program[k] = char(name[k] < 128 ? name[k] : '?');
  wcsncpy(g_Folder, findingsFolder.c_str(), MAX_PATH - 1);
  g_Folder[MAX_PATH - 1] = 0;
  // Room for the handler after a stack overflow.
  ULONG guarantee = 64 * 1024;
  SetThreadStackGuarantee(&guarantee);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);
  signal(SIGABRT, OnAbort);
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
  if (pressBoxes) CloseHandle(CreateThread(nullptr, 0, BoxPresser, nullptr, 0, nullptr));
}

void CFuzzGuard::Describe(const char* target, uint64_t seed, uint64_t iteration,
                          const std::wstring& input) {
  g_Current.target = target;
  g_Current.seed = seed;
  g_Current.iteration = iteration;
  g_Current.text = input.data();
  g_Current.length = input.size();
}

void CFuzzGuard::Begin(const char* target, uint64_t seed, uint64_t iteration,
                       const std::wstring& input, unsigned budgetMs) {
  Describe(target, seed, iteration, input);
  g_BudgetMs = budgetMs;
  g_StartTick = GetTickCount64();
}

void CFuzzGuard::End() { g_StartTick = 0; }

void CFuzzGuard::WriteFinding(const char* kind, const char* detail) {
  FixedText name;
  name.Add(kind);
  name.Add("-");
  name.Add(g_Current.target);
  name.Add("-s");
  name.AddNumber(g_Current.seed);
  name.Add("-i");
  name.AddNumber(g_Current.iteration);
  size_t stem = name.length;
  wchar_t path[MAX_PATH + 64];

  name.Add(".input");
  WidenInto(path, sizeof path / sizeof path[0], g_Folder, name.text);
  HANDLE file = OpenForWrite(path, false);
  if (file != INVALID_HANDLE_VALUE) {
    if (g_Current.text) WriteAll(file, g_Current.text, g_Current.length * sizeof(wchar_t));
    CloseHandle(file);
  }
  name.length = stem;
  name.text[stem] = 0;
  name.Add(".txt");
  WidenInto(path, sizeof path / sizeof path[0], g_Folder, name.text);
  file = OpenForWrite(path, false);
  if (file != INVALID_HANDLE_VALUE) {
    if (g_Current.text) WriteReadable(file, g_Current.text, g_Current.length);
    CloseHandle(file);
  }

  FixedText line;
  line.Add(kind);
  line.Add(" target=");
  line.Add(g_Current.target);
  line.Add(" seed=");
  line.AddNumber(g_Current.seed);
  line.Add(" iteration=");
  line.AddNumber(g_Current.iteration);
  line.Add(" length=");
  line.AddNumber(g_Current.length);
  line.Add(" file=");
  name.length = stem;
  name.text[stem] = 0;
  line.Add(name.text);
  line.Add(".input (replay: ");
  line.Add(g_Program);
  line.Add(" --target ");
  line.Add(g_Current.target);
  line.Add(" --seed ");
  line.AddNumber(g_Current.seed);
  line.Add(" --iteration ");
  line.AddNumber(g_Current.iteration);
  if (g_MaxLength) {
    line.Add(" --max-length ");
    line.AddNumber(g_MaxLength);
  }
  line.Add("): ");
  line.Add(detail);
  line.Add("\r\n");
  WidenInto(path, sizeof path / sizeof path[0], g_Folder, "report.txt");
  file = OpenForWrite(path, true);
  if (file != INVALID_HANDLE_VALUE) {
    WriteAll(file, line.text, line.length);
    CloseHandle(file);
  }
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE) WriteAll(err, line.text, line.length);
}

namespace {

struct CHeldLock {
  explicit CHeldLock(SRWLOCK& lock) : m_Lock(lock) { AcquireSRWLockExclusive(&m_Lock); }
  ~CHeldLock() { ReleaseSRWLockExclusive(&m_Lock); }
  SRWLOCK& m_Lock;
};

// The first block of the heap that fails validation on its own, described with the bytes
// where its content first differs from the heap's fill of released blocks (what was written
// tells who wrote it).
std::string DescribeDamagedBlock(HANDLE heap) {
  std::string text;
  if (!HeapLock(heap)) return text;
  PROCESS_HEAP_ENTRY entry = {};
  while (HeapWalk(heap, &entry)) {
    if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) || HeapValidate(heap, 0, entry.lpData)) continue;
    const unsigned char* bytes = static_cast<const unsigned char*>(entry.lpData);
    size_t at = 0;
    while (at + 4 <= entry.cbData && *reinterpret_cast<const uint32_t*>(bytes + at) == 0xFEEEFEEEu)
      at += 4;
    char line[320];
    int n = snprintf(line, sizeof line, "; block %p of %lu bytes, at +%zu:", entry.lpData,
                     (unsigned long)entry.cbData, at);
    for (size_t k = at; k < at + 48 && k < entry.cbData && n > 0 && size_t(n) + 4 < sizeof line;
         ++k)
      n += snprintf(line + n, sizeof line - size_t(n), " %02X", bytes[k]);
    text = line;
    break;
  }
  HeapUnlock(heap);
  return text;
}

}  // namespace

bool CFuzzGuard::HeapsValid(std::string* failed) {
  CheckAllReleased();
  CHeldLock noWindows(g_WindowsOrValidation);
  HANDLE heaps[64];
  DWORD count = GetProcessHeaps(64, heaps);
  if (count > 64) count = 64;
  for (DWORD i = 0; i < count; ++i) {
    if (HeapValidate(heaps[i], 0, nullptr)) continue;
    if (failed) {
      char text[96];
      snprintf(text, sizeof text, "%s %p",
               heaps[i] == GetProcessHeap()                               ? "the process heap"
               : heaps[i] == reinterpret_cast<HANDLE>(_get_heap_handle()) ? "the C runtime heap"
                                                                          : "heap",
               heaps[i]);
      *failed = text + DescribeDamagedBlock(heaps[i]);
    }
    return false;
  }
  return true;
}

void CFuzzGuard::SetMaxLength(size_t units) { g_MaxLength = units; }

void CFuzzGuard::SetOverrunIsSlow(bool slow) { g_OverrunIsSlow = slow; }

void CFuzzGuard::SetMemoryLimit(size_t bytes) { g_MemoryLimit = bytes; }

size_t CFuzzGuard::LiveBytes() { return g_LiveBytes.load(); }

unsigned CFuzzGuard::BoxesPressed() { return g_BoxesPressed.load(); }
