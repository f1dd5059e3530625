// quorvel_bench: times the engine on the benchmark's workloads, in-process, and prints one
// RESULT line per figure (scripts/bench adds the peers and prints the table).
//
//   quorvel_bench [--smoke] [--runs N] [--large-runs N] [--mb N] [--work DIR]
//                 [--only NAME[,NAME...]] [--peak NAME] [--heap] [--no-pools] [--crt-copy]
//
// --smoke runs every workload once on tiny inputs and checks the results (the test);
// --work writes the inputs and outputs the peers need into DIR (a Windows path);
// --peak runs one workload once at full size and prints the process's peak memory;
// --heap takes every block from the C heap (Wine's), not from the program's small-block
// allocator: how much of each figure is the allocator's. RESULT lines then carry heap=1.
// --no-pools takes the engine's pooled records (engine/BlockPool.h) from operator new instead;
// --crt-copy makes memcpy and memmove the C runtime's instead of the program's own.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/BenchInputs.h"
#include "bench/BenchRunner.h"
#include "engine/BlockPool.h"
#include "foundation/MemoryCopy.h"
#include "foundation/SmallBlockHeap.h"

namespace {

std::vector<std::string> SplitNames(const std::wstring& text) {
  std::vector<std::string> names;
  std::string current;
  for (wchar_t c : text + L",") {
    if (c == L',') {
      if (!current.empty()) names.push_back(current);
      current.clear();
    } else {
      current += char(c);
    }
  }
  return names;
}

int Usage() {
  std::fprintf(stderr,
               "usage: quorvel_bench [--smoke] [--runs N] [--large-runs N] [--mb N] [--work DIR]\n"
               "                     [--only NAME[,NAME...]] [--peak NAME] [--heap] [--no-pools] "
               "[--crt-copy]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  NQuorvelBench::CBenchOptions options;
  std::vector<std::string> only = NQuorvelBench::CBenchRunner::WorkloadNames();
  std::string peak;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == L"--smoke") {
      options.smoke = true;
      options.warmups = 0;
      options.runs = options.largeRuns = 1;
      options.largeChars = 20000;
      options.tableRows = 20;
      options.tableCells = 3;
      options.scalingSizes = {10, 100};
    } else if (arg == L"--runs" && hasValue) {
      options.runs = std::wcstol(argv[++i], nullptr, 10);
    } else if (arg == L"--large-runs" && hasValue) {
      options.largeRuns = std::wcstol(argv[++i], nullptr, 10);
    } else if (arg == L"--mb" && hasValue) {
      options.largeChars = size_t(std::wcstod(argv[++i], nullptr) * 1000000.0);
    } else if (arg == L"--work" && hasValue) {
      options.workDir = argv[++i];
    } else if (arg == L"--only" && hasValue) {
      only = SplitNames(argv[++i]);
    } else if (arg == L"--heap") {
      SmallBlockUseHeapOnly(true);
      options.heap = true;
    } else if (arg == L"--no-pools") {
      NQuorvel::CBlockPoolSettings::direct = true;
    } else if (arg == L"--crt-copy") {
      if (!UseRuntimeMemoryCopy(true)) return Usage();
    } else if (arg == L"--peak" && hasValue) {
      peak = NQuorvelBench::ToUtf8(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (options.runs < 1 || options.largeRuns < 1 || options.largeChars < 1) return Usage();

  NQuorvelBench::CBenchRunner runner(options);
  if (!peak.empty()) return runner.RunForPeak(peak) ? 0 : 1;
  bool ok = true;
  for (const std::string& name : only) ok = runner.Run(name) && ok;
  std::printf(ok ? "bench: all checks passed\n" : "bench: some checks FAILED\n");
  return ok ? 0 : 1;
}
