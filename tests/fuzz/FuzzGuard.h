// CFuzzGuard: what keeps one fuzz process honest. While an input runs, the guard knows it;
// when the process crashes (an unhandled exception, std::terminate, abort) or the input
// overruns its time budget (a watchdog thread), the guard writes the input to a file and a
// line to the report, without touching the heap, and ends the process with an exit code
// that names the fault. It also caps the memory of C++ allocations (std::bad_alloc beyond
// the cap), validates the process's heaps, and presses OK on message boxes the process
// shows (a box would otherwise wait for a user that never comes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum {
  kFuzzExitClean = 0,
  kFuzzExitFindings = 1,  // faults were found (oracle faults, reported by the process)
  kFuzzExitUsage = 2,
  kFuzzExitCrash = 20,
  kFuzzExitHang = 21,
  kFuzzExitHeap = 22,
  kFuzzExitTerminate = 23,
  kFuzzExitSlow = 24,  // over budget where slowness proves nothing (see SetOverrunIsSlow)
};

class CFuzzGuard {
public:
  // Installs the handlers and starts the watchdog, and the box presser when real boxes may
  // be shown. Findings go to the folder; the report is report.txt in it.
  static void Install(const std::wstring& findingsFolder, bool pressBoxes);

  // The input that findings name from now on.
  static void Describe(const char* target, uint64_t seed, uint64_t iteration,
                       const std::wstring& input);
  // Describe, and the watchdog times the input against its budget in milliseconds.
  static void Begin(const char* target, uint64_t seed, uint64_t iteration,
                    const std::wstring& input, unsigned budgetMs);
  static void End();

  // Writes the current input as <kind>-<target>-s<seed>-i<iteration>.input (UTF-16 units as
  // they are) with a readable .txt beside it, and appends a report line. Allocates nothing.
  static void WriteFinding(const char* kind, const char* detail);

  // Under Wine's checking heap an input can take far longer than its budget without any
  // fault of its own: then an overrun ends the process with kFuzzExitSlow and writes
  // nothing, and the supervisor runs the input again without heap checking to decide.
  static void SetOverrunIsSlow(bool slow);

  // The input length limit that report lines name, for replaying an iteration.
  static void SetMaxLength(size_t units);

  // true when every heap of the process validates; otherwise which one failed, in words.
  static bool HeapsValid(std::string* failed = nullptr);

  // Cap on the bytes held by C++ allocations; beyond it operator new throws std::bad_alloc.
  static void SetMemoryLimit(size_t bytes);
  static size_t LiveBytes();
  static unsigned BoxesPressed();
};
