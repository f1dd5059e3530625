// quorvel_fuzz: feeds mutated inputs to the template parser and evaluator, the decoders,
// the XML parser and writer, the command-line splitter, parameter qualifiers and the text
// file reader and writer, in process, for a given time. Every input is made from a seed and
// an iteration number alone, so a finding is reproduced by the two numbers.
//
//   quorvel_fuzz [--seconds N] [--seed S] [--jobs N] [--target a,b] [--out DIR] [--tests DIR]
//                [--max-length N] [--memory-limit-mb N] [--heap-flags HEX] [--validate-every N]
//                [--real-boxes N]   (one input in N shows real message boxes, 0 none; default 16,
//                                    and none in the heap-checked children)
//   quorvel_fuzz --list
//   quorvel_fuzz --target T --iteration N [--seed S] [--print FILE]   (run or write one input)
//   quorvel_fuzz --target T --replay FILE [--loops 1]                (run a written input)
//
// With --jobs N (default 1) the process supervises N child processes that share the
// iterations; a child that crashes, hangs or finds heap damage has written the input and a
// report line (findings folder, report.txt) and is started again after that iteration.
// Exit code 0: nothing found; 1: findings; 2: bad usage.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzGuard.h"
#include "tests/fuzz/FuzzMutator.h"
#include "tests/fuzz/FuzzRandom.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

// Parses the command line, loads the seeds, then acts as supervisor, child or single-input runner.
// The supervisor gives child k the iterations k, k + jobs, k + 2 * jobs and so on by command line,
// and reads progress back from a shared CFuzzStatus. A child builds inputs with MakeInput and runs
// them with RunInput under CFuzzGuard. As MakeInput is deterministic, the supervisor can rebuild
// what a child was running from the last iteration in shared memory, and does so after slow or
// silent exits. Findings from all these processes meet in report.txt, which decides the
// supervisor's exit code.
const int kMaxTargets = 64;

// What a child process reports to its supervisor, in shared memory.
struct CFuzzStatus {
  // Stored before the input is made and run, so it still names the iteration after the child has
  // died in it.
  volatile LONG64 current;  // the iteration running, or the last one
  // The row is the target's position in FuzzTargets(), the column its EFuzzOutcome. Parent and
  // child must agree on this layout, as both map the same bytes.
  volatile LONG64 counts[kMaxTargets][kOutcomeCount];
  volatile LONG boxes;
  volatile LONG finished;  // 1 when the child ran out of time normally
};

struct COptions {
  double seconds = 60;
  uint64_t seed = 1;
  unsigned jobs = 1;
  std::wstring tests;
  std::wstring out;
  // Empty means all targets with a nonzero weight.
  std::vector<std::string> targets;
  // In wchar_t units, not bytes. It influences the mutations, so an iteration is only reproduced
  // with the same value.
  size_t maxLength = 1 << 16;
  size_t memoryLimitMb = 1024;
  // Heap-checked children: Wine's checking heap (tail and free checking, and the checks
  // WINEDEBUG=warn+heap turns on) is many times slower the more blocks are live, so they
  // take shorter inputs and longer budgets; the other children look for hangs at full size.
  int heapJobs = -1;       // -1: half of the jobs, at least one
  DWORD heapFlags = 0x30;  // FLG_HEAP_ENABLE_TAIL_CHECK | FLG_HEAP_ENABLE_FREE_CHECK
  size_t heapMaxLength = 2048;
  bool heapChecked = false;  // a child: this process runs under heap checking
  // Multiplies the target's own budgetMs; StartChild passes five times the value to heap-checked
  // children.
  unsigned budgetScale = 1;
  // Number of inputs between two heap validations. Above 1, damage is noticed later and the
  // finding names the input that ran just before the check, not necessarily the one that did the
  // damage.
  unsigned validateEvery = 1;
  unsigned realBoxes = 16;
  // Tells an explicit --real-boxes from the default: only an explicit count is passed on to
  // heap-checked children, which otherwise get 0.
  bool realBoxesGiven = false;
  bool list = false;
  bool haveIteration = false;
  uint64_t iteration = 0;
  std::wstring print;
  std::wstring replay;
  bool quiet = false;
  // A child's part of the work.
  bool child = false;
  // Names the child's run folder; the iterations it takes follow from start and jobs.
  unsigned childIndex = 0;
  uint64_t start = 0;
  // A GetTickCount64 value. That clock counts from system start, so supervisor and children can
  // compare the same number.
  ULONGLONG deadlineTick = 0;
  // Name of the file mapping that holds this child's CFuzzStatus; when empty, RunChild counts into
  // a local one.
  std::wstring status;
};

std::string Narrow(const std::wstring& text) { return FuzzToUtf8(text); }

bool ParseOptions(int argc, wchar_t** argv, COptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    // Takes the following argument as the value and moves i past it, so the loop's ++i lands on
    // the next option.
    auto next = [&](std::wstring& value) {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    std::wstring value;
    // The only option without a value, so it has to be tested before next() consumes an argument.
    if (arg == L"--list") {
      options.list = true;
    } else if (!next(value)) {
      // Reached when the last argument is not --list and has no value after it; its name has not
      // been looked up yet, hence the wording.
      fprintf(stderr, "unknown or incomplete option %s\n", Narrow(arg).c_str());
      return false;
    } else if (arg == L"--seconds") {
      options.seconds = _wtof(value.c_str());
    } else if (arg == L"--seed") {
      options.seed = _wcstoui64(value.c_str(), nullptr, 10);
    } else if (arg == L"--jobs") {
      options.jobs = unsigned(_wtoi(value.c_str()));
    } else if (arg == L"--tests") {
      options.tests = value;
    } else if (arg == L"--out") {
      options.out = value;
    } else if (arg == L"--target") {
      size_t from = 0;
      std::string names = Narrow(value);
      // Splits at commas and drops empty names: "a,,b" gives a and b. StartChild joins the names
      // the same way for its children.
      while (from <= names.size()) {
        size_t comma = names.find(',', from);
        std::string name =
            names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!name.empty()) options.targets.push_back(name);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else if (arg == L"--max-length") {
      options.maxLength = size_t(_wcstoui64(value.c_str(), nullptr, 10));
    } else if (arg == L"--memory-limit-mb") {
      options.memoryLimitMb = size_t(_wcstoui64(value.c_str(), nullptr, 10));
    } else if (arg == L"--heap-jobs") {
      options.heapJobs = _wtoi(value.c_str());
    } else if (arg == L"--heap-checked") {
      options.heapChecked = value == L"1";
    } else if (arg == L"--heap-max-length") {
      options.heapMaxLength = size_t(_wcstoui64(value.c_str(), nullptr, 10));
    } else if (arg == L"--budget-scale") {
      options.budgetScale = unsigned(_wtoi(value.c_str()));
    } else if (arg == L"--heap-flags") {
      options.heapFlags = DWORD(wcstoul(value.c_str(), nullptr, 16));
    } else if (arg == L"--validate-every") {
      options.validateEvery = unsigned(_wtoi(value.c_str()));
    } else if (arg == L"--real-boxes") {
      options.realBoxes = unsigned(_wtoi(value.c_str()));
      options.realBoxesGiven = true;
      // The targets hold this setting themselves, so it is handed over during parsing rather than
      // read from the options later.
      SetFuzzRealBoxes(options.realBoxes);
    } else if (arg == L"--iteration") {
      options.haveIteration = true;
      options.iteration = _wcstoui64(value.c_str(), nullptr, 10);
    } else if (arg == L"--print") {
      options.print = value;
    } else if (arg == L"--loops") {
      SetFuzzLoopsAllowed(value == L"1");
    } else if (arg == L"--quiet") {
      options.quiet = value == L"1";
    } else if (arg == L"--replay") {
      options.replay = value;
    } else if (arg == L"--child") {
      options.child = true;
      options.childIndex = unsigned(_wtoi(value.c_str()));
    } else if (arg == L"--start") {
      options.start = _wcstoui64(value.c_str(), nullptr, 10);
    } else if (arg == L"--deadline-tick") {
      options.deadlineTick = _wcstoui64(value.c_str(), nullptr, 10);
    } else if (arg == L"--status") {
      options.status = value;
    } else {
      fprintf(stderr, "unknown option %s\n", Narrow(arg).c_str());
      return false;
    }
  }
  // Zero would break the arithmetic further on: jobs is the step of RunChild's loop, which would
  // repeat one iteration until the deadline.
  if (options.jobs == 0) options.jobs = 1;
  if (options.validateEvery == 0) options.validateEvery = 1;
  // A scale of zero would make the budget 0 ms, and the watchdog would take nearly any running
  // input for a hang.
  if (options.budgetScale == 0) options.budgetScale = 1;
  // Half, rounded up: 1 job gives 1 heap-checked child, 4 jobs give 2, 5 jobs give 3. An explicit
  // 0 turns them off.
  if (options.heapJobs < 0) options.heapJobs = int(options.jobs + 1) / 2;
  if (options.heapJobs > int(options.jobs)) options.heapJobs = int(options.jobs);
  return true;
}

// Folds the bytes in one at a time by xor and multiply, so the order of the letters counts.
// MakeInput seeds its generator with the result; changing this function or renaming a target
// changes the inputs that recorded iteration numbers stand for.
uint64_t NameHash(const char* name) {
  uint64_t h = 1469598103934665603ull;
  for (; *name; ++name) h = (h ^ uint8_t(*name)) * 1099511628211ull;
  return h;
}

// The targets to run: those asked for (all by default).
std::vector<const CFuzzTarget*> ChooseTargets(const COptions& options) {
  // Follows the order of FuzzTargets(), not that of the command line, so "b,a" and "a,b" choose
  // the same target for an iteration, and a name given twice is taken once.
  std::vector<const CFuzzTarget*> chosen;
  for (const CFuzzTarget& target : FuzzTargets()) {
    bool asked = options.targets.empty() ||
                 std::find(options.targets.begin(), options.targets.end(), target.name) !=
                     options.targets.end();
    if (!asked || (target.weight == 0 && options.targets.empty()))
      continue;  // self-tests by name only
    chosen.push_back(&target);
  }
  // An unknown name is only reported. Callers treat an empty result as bad usage, so one good name
  // among wrong ones still runs.
  for (const std::string& name : options.targets)
    if (!FindFuzzTarget(name)) fprintf(stderr, "no target %s\n", name.c_str());
  return chosen;
}

// Owns only the text. target points into FuzzTargets() and seed into the loaded pools or at a
// static empty seed, so the pools must outlive the input and stay unchanged while it is used.
struct CFuzzInput {
  const CFuzzTarget* target = nullptr;
  const CFuzzSeed* seed = nullptr;
  std::wstring text;
};

// The input of an iteration: which target (by weight), which seed and which mutations. The
// text depends on the seed, the iteration and the target's name only.
void MakeInput(const CFuzzSeeds& seeds, const std::vector<const CFuzzTarget*>& targets,
               uint64_t seed, uint64_t iteration, size_t maxLength, CFuzzInput& input) {
  static const CFuzzSeed kEmptySeed;
  // One generator picks the target and a second one makes the text. Keeping them apart lets a run
  // with a single --target rebuild the text that a run over many targets made.
  CFuzzRandom pick = CFuzzRandom::ForIteration(seed, iteration);
  unsigned total = 0;
  // A weight of 0 counts as 1 here, so a self-test asked for by name can be drawn.
  for (const CFuzzTarget* target : targets) total += target->weight ? target->weight : 1;
  size_t ticket = pick.Below(total);
  // Needs a nonempty list; callers check that before calling.
  input.target = targets.back();
  for (const CFuzzTarget* target : targets) {
    const unsigned weight = target->weight ? target->weight : 1;
    // Walks the weights until the ticket falls inside one. With weights 3, 1, 2 and ticket 4: 4 is
    // not below 3, leaving 1; 1 is not below 1, leaving 0; 0 is below 2, so the third target is
    // taken.
    if (ticket < weight) {
      input.target = target;
      break;
    }
    ticket -= weight;
  }
  // From here on the draws depend on seed, name and iteration. Adding, removing or reordering a
  // draw below changes the text of existing iteration numbers.
  CFuzzRandom random = CFuzzRandom::ForIteration(seed ^ NameHash(input.target->name), iteration);
  const CFuzzSeedPool* pool = &seeds.Pool(input.target->pool);
  // A target with no seeds of its own falls back to the general text pool, and now and then the
  // others are given foreign text too.
  if (pool->empty() || random.OneIn(16)) pool = &seeds.Pool(L"text");
  // If the text pool is empty as well, the input grows from an empty seed, so a missing tests
  // folder does not stop the run.
  input.seed = pool->empty() ? &kEmptySeed : &(*pool)[random.Below(pool->size())];
  input.text = input.seed->text;
  if (random.OneIn(16)) return;  // a seed as it is now and then
  // Pointers into the seed pools, not copies: up to 16 from the chosen pool and 4 from the text
  // pool. The same seed may be drawn more than once.
  std::vector<const std::wstring*> donors;
  const CFuzzSeedPool& text = seeds.Pool(L"text");
  for (int i = 0; i < 16 && !pool->empty(); ++i)
    donors.push_back(&(*pool)[random.Below(pool->size())].text);
  for (int i = 0; i < 4 && !text.empty(); ++i)
    donors.push_back(&text[random.Below(text.size())].text);
  CFuzzMutator mutator(random, *input.target->tokens, donors, maxLength);
  mutator.Mutate(input.text);
  // Has to follow the mutations, since they can put together a loop call or a path that was not in
  // the seed. It overwrites characters in place, so the length stays within what the mutator left.
  if (input.target->evaluates) NeutraliseForEvaluation(input.text);
}

std::wstring DefaultTestsFolder() {
#ifdef QUORVEL_TESTS_ROOT
  return QUORVEL_TESTS_ROOT;
#else
  return L".";
#endif
}

// The process id and the index in the name keep processes running side by side out of each other's
// files. GetTempPathW ends its result with a backslash, so none is added here.
std::wstring MakeRunFolder(unsigned index) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::wstring folder = std::wstring(base) + L"quorvel-fuzz-" +
                        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(index);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
  // When the buffer is too small, GetFullPathNameW returns the size it needs instead of the length
  // written; then, as on failure (0), the path is returned as it was given.
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : path;
}

// Runs one input under the guard; the outcome, with faults written as findings.
EFuzzOutcome RunInput(const CFuzzInput& input, uint64_t seed, uint64_t iteration,
                      const std::wstring& folder, unsigned budgetScale,
                      std::string* detail = nullptr) {
  // An exception not derived from std::exception passes through here uncaught and ends the process
  // through the guard's handlers as a crash.
  const CFuzzTarget& target = *input.target;
  CFuzzOutcome outcome;
  // The guard keeps pointers to the name and the text, not copies. Both must stay unchanged until
  // the next Begin or Describe, since a finding may be written after End too.
  CFuzzGuard::Begin(target.name, seed, iteration, input.text, target.budgetMs * budgetScale);
  try {
    outcome = target.run(target, *input.seed, input.text, folder);
  } catch (const std::bad_alloc&) {
    // A template may ask for any amount of memory, so for an evaluating target reaching the cap is
    // an ordinary outcome; for a decoder or parser it is a fault. This handler has to come before
    // the one for std::exception, its base class.
    outcome = target.evaluates
                  ? CFuzzOutcome{kOutcomeResource, "memory cap"}
                  : CFuzzOutcome{kOutcomeFault, "std::bad_alloc: more memory than the cap"};
  } catch (const std::exception& e) {
    outcome = CFuzzOutcome{kOutcomeFault,
                           std::string("an exception left the system's code: ") + e.what()};
  }
  // Stops only the clock and keeps the description, so WriteFinding below still names this input
  // while the time spent writing is not charged to it.
  CFuzzGuard::End();
  if (outcome.kind == kOutcomeFault) CFuzzGuard::WriteFinding("fault", outcome.detail.c_str());
  if (detail) *detail = outcome.detail;
  return outcome.kind;
}

// The fuzzing loop of one process: iterations start, start + step, ... until the deadline.
int RunChild(const COptions& options, const CFuzzSeeds& seeds, unsigned step) {
  // Stands in when no mapping name is given or it cannot be opened, so the loop can write its
  // status without checking.
  CFuzzStatus local = {};
  CFuzzStatus* status = &local;
  HANDLE mapping = nullptr;
  if (!options.status.empty()) {
    mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, options.status.c_str());
    void* view =
        mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(CFuzzStatus)) : nullptr;
    if (view) status = static_cast<CFuzzStatus*>(view);
  }
  std::wstring folder = MakeRunFolder(options.childIndex);
  std::vector<const CFuzzTarget*> targets = ChooseTargets(options);
  if (targets.empty()) return kFuzzExitUsage;
  std::map<const CFuzzTarget*, int> slot;
  // The position in FuzzTargets(), found by pointer difference, which relies on the targets lying
  // in one contiguous array. Supervise computes its rows in the same way.
  for (const CFuzzTarget& target : FuzzTargets()) slot[&target] = int(&target - &FuzzTargets()[0]);
  CFuzzGuard::SetMemoryLimit(options.memoryLimitMb << 20);
  // In a heap-checked child this is already the shortened length, so the replay command in the
  // report rebuilds the same text.
  CFuzzGuard::SetMaxLength(options.maxLength);
  CFuzzGuard::SetOverrunIsSlow(options.heapChecked);
  unsigned sinceValidation = 0;
  int result = kFuzzExitClean;
  CFuzzInput input;
  // The step is the number of jobs. With 4 jobs, child 1 takes 1, 5, 9 and so on, and no two
  // children share an iteration. The deadline is looked at only between inputs; a stuck input is
  // the watchdog's business.
  for (uint64_t i = options.start; GetTickCount64() < options.deadlineTick; i += step) {
    status->current = LONG64(i);
    MakeInput(seeds, targets, options.seed, i, options.maxLength, input);
    EFuzzOutcome kind = RunInput(input, options.seed, i, folder, options.budgetScale);
    int index = slot[input.target];
    // Interlocked because the supervisor reads these 64-bit counters while the child is running.
    // Targets past the table's end run but are not counted.
    if (index < kMaxTargets) InterlockedIncrement64(&status->counts[index][kind]);
    // Does not end the loop: the fault is already in the report, and the child goes on until the
    // deadline.
    if (kind == kOutcomeFault) result = kFuzzExitFindings;
    if (++sinceValidation >= options.validateEvery) {
      sinceValidation = 0;
      std::string heap;
      if (!CFuzzGuard::HeapsValid(&heap)) {
        heap += " fails validation after this input";
        CFuzzGuard::WriteFinding("heap", heap.c_str());
        // Ends at once, without destructors or exit handlers, as these would go on using a damaged
        // heap. The exit code tells the supervisor that the finding is already written.
        TerminateProcess(GetCurrentProcess(), kFuzzExitHeap);
      }
    }
    status->boxes = LONG(CFuzzGuard::BoxesPressed());
  }
  status->finished = 1;
  FuzzEmptyFolder(folder);
  RemoveDirectoryW(folder.c_str());
  return result;
}

std::wstring OwnPath() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return exe;
}

// The heap-checked children run as a copy of this program (the build puts one beside it),
// because Windows takes heap checking flags by program name when a process starts.
std::wstring HeapCheckedPath() {
  std::wstring path = OwnPath();
  // Replaces the four characters of ".exe": quorvel_fuzz.exe becomes quorvel_fuzz_heap.exe in the
  // same folder.
  return path.substr(0, path.size() - 4) + L"_heap.exe";
}

void SetHeapFlags(const std::wstring& program, DWORD flags) {
  // The key goes by file name without folder, so the setting applies to any program of that name
  // and stays in the registry after this run.
  std::wstring name = program.substr(program.find_last_of(L'\\') + 1);
  std::wstring key =
      L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\" + name;
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    // Not fatal: writing under HKEY_LOCAL_MACHINE may be refused, and the children then start
    // without these flags.
    fprintf(stderr, "heap checking could not be set\n");
    return;
  }
  if (flags)
    RegSetValueExW(handle, L"GlobalFlag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                   sizeof flags);
  else RegDeleteValueW(handle, L"GlobalFlag");
  RegCloseKey(handle);
}

// The supervisor's view of one job. The mapping and its view outlive the processes that write to
// them, so the counts go on adding up across restarts, while the process handle is replaced each
// time.
struct CChild {
  PROCESS_INFORMATION process = {};
  HANDLE mapping = nullptr;
  CFuzzStatus* status = nullptr;
  bool running = false;
  unsigned restarts = 0;
};

// This process's environment with WINEDEBUG set to the value.
std::vector<wchar_t> EnvironmentWith(const wchar_t* wineDebug) {
  std::vector<wchar_t> block;
  wchar_t* strings = GetEnvironmentStringsW();
  // The block is a run of zero-terminated strings closed by an empty one. An existing WINEDEBUG
  // entry is left out, in any letter case, so the new one does not stand beside it.
  for (const wchar_t* p = strings; p && *p; p += wcslen(p) + 1)
    if (_wcsnicmp(p, L"WINEDEBUG=", 10) != 0) block.insert(block.end(), p, p + wcslen(p) + 1);
  FreeEnvironmentStringsW(strings);
  std::wstring entry = std::wstring(L"WINEDEBUG=") + wineDebug;
  block.insert(block.end(), entry.begin(), entry.end());
  // The first zero ends the entry, the second ends the block.
  block.push_back(0);
  block.push_back(0);
  return block;
}

bool IsHeapChecked(const COptions& options, unsigned index) {
  // The lowest indexes are the checked ones: with heapJobs 2 of 4, children 0 and 1. Without the
  // _heap copy, they run as ordinary children.
  return int(index) < options.heapJobs &&
         GetFileAttributesW(HeapCheckedPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool StartChild(const COptions& options, unsigned index, uint64_t start, ULONGLONG deadline,
                CChild& child, const std::wstring& statusName) {
  // Decides the program, length limit, budget, boxes and WINEDEBUG value together. A caller that
  // rebuilds this child's input must use the same length limit.
  const bool checked = IsHeapChecked(options, index);
  std::wstring exe = checked ? HeapCheckedPath() : OwnPath();
  size_t maxLength =
      checked ? std::min(options.maxLength, options.heapMaxLength) : options.maxLength;
  std::wstring line = L"\"" + exe + L"\" --child " + std::to_wstring(index) + L" --jobs " +
                      std::to_wstring(options.jobs) + L" --start " + std::to_wstring(start) +
                      L" --deadline-tick " + std::to_wstring(deadline) + L" --status " +
                      statusName + L" --seed " + std::to_wstring(options.seed) + L" --tests \"" +
                      options.tests + L"\" --out \"" + options.out + L"\" --max-length " +
                      std::to_wstring(maxLength) + L" --budget-scale " +
                      std::to_wstring(checked ? 5u * options.budgetScale : options.budgetScale) +
                      L" --heap-checked " + (checked ? L"1" : L"0") + L" --memory-limit-mb " +
                      std::to_wstring(options.memoryLimitMb) + L" --validate-every " +
                      std::to_wstring(options.validateEvery) + L" --real-boxes " +
                      std::to_wstring(checked && !options.realBoxesGiven ? 0u : options.realBoxes);
  if (!options.targets.empty()) {
    std::string names;
    for (const std::string& name : options.targets) names += (names.empty() ? "" : ",") + name;
    line += L" --target " + FuzzFromUtf8(names);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // CreateProcessW may write into its command line, so it gets a mutable, zero-terminated copy.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  std::vector<wchar_t> environment = EnvironmentWith(checked ? L"warn+heap" : L"-all");
  if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                      &child.process)) {
    fprintf(stderr, "cannot start a child process (%lu)\n", GetLastError());
    return false;
  }
  // Only the process handle is needed; Supervise waits on it and closes it once the child has
  // ended.
  CloseHandle(child.process.hThread);
  child.running = true;
  return true;
}

// Runs one iteration again in a process without heap checking (an overrun under the
// checking heap proves nothing); that process writes a finding if the input hangs there too.
void ConfirmSlowInput(const COptions& options, const CFuzzTarget& target, uint64_t iteration,
                      size_t maxLength) {
  // Without --child the new process takes the RunOne path. Naming the one target is enough to get
  // the same text, provided maxLength is the limit the slow child used. The budget scale stays at
  // 1 and an overrun counts as a hang.
  std::wstring line = L"\"" + OwnPath() + L"\" --target " + FuzzFromUtf8(target.name) +
                      L" --seed " + std::to_wstring(options.seed) + L" --iteration " +
                      std::to_wstring(iteration) + L" --max-length " + std::to_wstring(maxLength) +
                      L" --tests \"" + options.tests + L"\" --out \"" + options.out +
                      L"\" --memory-limit-mb " + std::to_wstring(options.memoryLimitMb) +
                      L" --quiet 1";
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  std::vector<wchar_t> environment = EnvironmentWith(L"-all");
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(OwnPath().c_str(), buffer.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process))
    return;
  CloseHandle(process.hThread);
  // Blocks the supervisor's loop for up to two minutes. This is a backstop for a process that its
  // own watchdog does not end.
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_TIMEOUT)
    TerminateProcess(process.hProcess, kFuzzExitHang);
  CloseHandle(process.hProcess);
}

std::vector<std::string> ReadReport(const std::wstring& folder) {
  std::string bytes;
  std::vector<std::string> lines;
  FuzzReadFile(folder + L"\\report.txt", bytes);
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find('\n', from);
    std::string line =
        bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // Report lines end in a carriage return and a line feed; the first is taken off here, the
    // second by the split.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return lines;
}

// Removes the findings of an earlier run (only files this program writes).
void ClearFindings(const std::wstring& folder) {
  // Called only before supervising. Children and single runs append to the same report, so
  // clearing it there would lose findings.
  DeleteFileW((folder + L"\\report.txt").c_str());
  // These are the kinds passed to WriteFinding, which begins its file names with them. A new kind
  // has to be added here or its old files stay behind.
  static const wchar_t* const kKinds[] = {L"crash-", L"hang-", L"heap-", L"fault-"};
  for (const wchar_t* kind : kKinds) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\" + kind + L"*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) continue;
    do DeleteFileW((folder + L"\\" + data.cFileName).c_str());
    while (FindNextFileW(h, &data));
    FindClose(h);
  }
}

int Supervise(const COptions& options, const CFuzzSeeds& seeds) {
  std::vector<const CFuzzTarget*> targets = ChooseTargets(options);
  if (targets.empty()) {
    fprintf(stderr, "no target to run\n");
    return kFuzzExitUsage;
  }
  for (const CFuzzTarget* target : targets)
    printf("  target %-22s %5zu seeds\n", target->name, seeds.Pool(target->pool).size());
  // Removes flags that may be set for this program's own name, so that the unchecked children
  // really run unchecked.
  SetHeapFlags(OwnPath(), 0);
  if (options.heapJobs > 0) {
    if (GetFileAttributesW(HeapCheckedPath().c_str()) == INVALID_FILE_ATTRIBUTES)
      printf("  (no %s: no heap-checked children)\n", Narrow(HeapCheckedPath()).c_str());
    else SetHeapFlags(HeapCheckedPath(), options.heapFlags);
  }

  const ULONGLONG started = GetTickCount64();
  const ULONGLONG deadline = started + ULONGLONG(options.seconds * 1000);
  std::vector<CChild> children(options.jobs);
  for (unsigned k = 0; k < options.jobs; ++k) {
    std::wstring name =
        L"Local\\QuorvelFuzz-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(k);
    // Backed by the page file, so it starts zeroed and the counts need no clearing.
    children[k].mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             sizeof(CFuzzStatus), name.c_str());
    children[k].status = static_cast<CFuzzStatus*>(
        MapViewOfFile(children[k].mapping, FILE_MAP_WRITE, 0, 0, sizeof(CFuzzStatus)));
    if (!children[k].status) return kFuzzExitUsage;
    // If the child dies before its loop begins, the supervisor still blames one of that child's
    // own iterations, its first.
    children[k].status->current = LONG64(k);
    if (!StartChild(options, k, k, deadline, children[k], name)) return kFuzzExitUsage;
  }

  unsigned deaths = 0, slowInputs = 0;
  ULONGLONG lastProgress = started;
  for (;;) {
    // A line a minute on long runs.
    if (GetTickCount64() - lastProgress >= 60000 && options.seconds > 90) {
      // Also serves as the reference for the next line, so the lines are at least a minute apart.
      lastProgress = GetTickCount64();
      LONG64 sofar = 0;
      for (const CChild& child : children)
        for (int t = 0; t < kMaxTargets; ++t)
          for (int o = 0; o < kOutcomeCount; ++o) sofar += child.status->counts[t][o];
      printf("  %4.0f s: %lld inputs, %zu finding(s)\n", double(lastProgress - started) / 1000.0,
             sofar, ReadReport(options.out).size());
    }
    bool anyRunning = false;
    for (unsigned k = 0; k < options.jobs; ++k) {
      CChild& child = children[k];
      if (!child.running) continue;
      anyRunning = true;
      DWORD code = STILL_ACTIVE;
      // A child that overran the deadline by far has hung past its own watchdog.
      if (WaitForSingleObject(child.process.hProcess, 0) == WAIT_TIMEOUT) {
        // Up to a minute past the deadline is allowed, for a last input still running or a heap
        // still being validated.
        if (GetTickCount64() < deadline + 60000) continue;
        TerminateProcess(child.process.hProcess, kFuzzExitHang);
        WaitForSingleObject(child.process.hProcess, 5000);
        // A value of its own, apart from kFuzzExitHang: that code says a child's watchdog has
        // already written the finding, while here the supervisor has to write it.
        code = 0x100;
      } else {
        GetExitCodeProcess(child.process.hProcess, &code);
      }
      CloseHandle(child.process.hProcess);
      child.running = false;
      // Both codes mean that the child reached its deadline, so it is not started again; its
      // faults are already in the report.
      if (code == kFuzzExitClean || code == kFuzzExitFindings) continue;
      uint64_t last = uint64_t(child.status->current);
      if (code == kFuzzExitSlow) {
        CFuzzInput input;
        // Only heap-checked children exit as slow, so the text is rebuilt with their shorter
        // limit; the full limit could give another text.
        MakeInput(seeds, targets, options.seed, last,
                  std::min(options.maxLength, options.heapMaxLength), input);
        ConfirmSlowInput(options, *input.target, last,
                         std::min(options.maxLength, options.heapMaxLength));
        ++slowInputs;
      } else {
        ++deaths;
      }
      // Left empty on purpose: the second run decides about slow inputs, and they must not fall
      // into the branch below, which writes a finding.
      if (code == kFuzzExitSlow) {
      } else if (code != kFuzzExitCrash && code != kFuzzExitHang && code != kFuzzExitHeap &&
                 code != kFuzzExitTerminate) {
        // Died without a word (killed, or its handler could not run): the input is made again.
        CFuzzInput input;
        MakeInput(seeds, targets, options.seed, last,
                  IsHeapChecked(options, k) ? std::min(options.maxLength, options.heapMaxLength)
                                            : options.maxLength,
                  input);
        // Names the dead child's input in this process's guard without starting its clock. The
        // rebuilt input has to stay alive until WriteFinding has returned.
        CFuzzGuard::Describe(input.target->name, options.seed, last, input.text);
        char detail[96];
        snprintf(detail, sizeof detail, "the process ended with code %lu", code);
        CFuzzGuard::WriteFinding(code == 0x100 ? "hang" : "crash", detail);
      }
      // With under two seconds left a new child would hardly get past loading its seeds. The limit
      // on restarts ends a job whose child dies again and again.
      if (GetTickCount64() + 2000 < deadline && child.restarts < 1000) {
        ++child.restarts;
        std::wstring name = L"Local\\QuorvelFuzz-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(k);
        // Skips the iteration that ended the child and keeps its share of the work: with 4 jobs,
        // child 1 dying in iteration 9 goes on at 13.
        StartChild(options, k, last + options.jobs, deadline, child, name);
        anyRunning = true;
      }
    }
    // True only after a whole pass in which no child was found running, so the final counts are
    // complete when they are summed.
    if (!anyRunning) break;
    Sleep(100);
  }

  // The summary: inputs by target and outcome, then the findings.
  LONG64 totals[kMaxTargets][kOutcomeCount] = {};
  LONG64 all = 0;
  LONG boxes = 0;
  for (const CChild& child : children) {
    for (int t = 0; t < kMaxTargets; ++t)
      for (int o = 0; o < kOutcomeCount; ++o) {
        totals[t][o] += child.status->counts[t][o];
        all += child.status->counts[t][o];
      }
    boxes += child.status->boxes;
  }
  double elapsed = double(GetTickCount64() - started) / 1000.0;
  printf("%-24s %10s %10s %10s %8s %7s\n", "target", "inputs", "results", "errors", "memcap",
         "faults");
  for (const CFuzzTarget* target : targets) {
    // Must match the slot computed in RunChild, or the counts would be printed beside the wrong
    // target.
    int t = int(target - &FuzzTargets()[0]);
    LONG64 n = 0;
    for (int o = 0; o < kOutcomeCount; ++o) n += totals[t][o];
    printf("%-24s %10lld %10lld %10lld %8lld %7lld\n", target->name, n, totals[t][kOutcomeResult],
           totals[t][kOutcomeError], totals[t][kOutcomeResource], totals[t][kOutcomeFault]);
  }
  printf(
      "%lld inputs in %.0f s (%.0f a second), seed %llu, %u process(es) (%d heap-checked), %u "
      "restart(s), "
      "%u slow under heap checking and run again, %ld box(es) pressed\n",
      all, elapsed, elapsed > 0 ? double(all) / elapsed : 0.0, (unsigned long long)options.seed,
      options.jobs, options.heapJobs, deaths, slowInputs, boxes);
  // The report, not the children's exit codes, decides the result: it also holds what the
  // supervisor itself and the repeated slow inputs wrote.
  std::vector<std::string> findings = ReadReport(options.out);
  if (findings.empty()) {
    printf("no findings\n");
    return kFuzzExitClean;
  }
  printf("%zu finding(s) in %s:\n", findings.size(), Narrow(options.out).c_str());
  for (const std::string& line : findings) printf("  %s\n", line.c_str());
  return kFuzzExitFindings;
}

// One input, made again from its iteration or read from a file.
int RunOne(const COptions& options, const CFuzzSeeds& seeds) {
  std::wstring folder = MakeRunFolder(0);
  std::vector<const CFuzzTarget*> targets = ChooseTargets(options);
  // A replay file holds only the text, so the command line has to say which single target gets it.
  if (targets.empty() || (!options.replay.empty() && targets.size() != 1)) {
    fprintf(stderr, "--replay needs one --target that this build has\n");
    return kFuzzExitUsage;
  }
  CFuzzInput input;
  static const CFuzzSeed kEmptySeed;
  if (!options.replay.empty()) {
    std::string bytes;
    if (!FuzzReadFile(options.replay, bytes)) {
      fprintf(stderr, "cannot read %s\n", Narrow(options.replay).c_str());
      return kFuzzExitUsage;
    }
    input.target = targets[0];
    input.seed = &kEmptySeed;
    // Reads the bytes as UTF-16 units, the form WriteFinding stores in .input files. An odd last
    // byte is dropped: 7 bytes give 3 units.
    input.text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  } else {
    MakeInput(seeds, targets, options.seed, options.iteration, options.maxLength, input);
  }
  if (!options.quiet)
    printf("target %s, %zu units, from %s\n", input.target->name, input.text.size(),
           Narrow(input.seed->origin).c_str());
  // Writes the text without running it, in the same raw form that --replay reads.
  if (!options.print.empty()) {
    std::string bytes(reinterpret_cast<const char*>(input.text.data()),
                      input.text.size() * sizeof(wchar_t));
    return FuzzWriteFile(options.print, bytes) ? kFuzzExitClean : kFuzzExitUsage;
  }
  CFuzzGuard::SetMemoryLimit(options.memoryLimitMb << 20);
  CFuzzGuard::SetMaxLength(options.maxLength);
  // Indexed by the outcome, so the order has to follow EFuzzOutcome.
  static const char* const kNames[] = {"a result", "a clear error", "the memory cap", "a fault"};
  LARGE_INTEGER frequency, before, after;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&before);
  std::string detail;
  EFuzzOutcome kind =
      RunInput(input, options.seed, options.iteration, folder, options.budgetScale, &detail);
  QueryPerformanceCounter(&after);
  // Checked after the second clock reading, so validation does not add to the time printed.
  bool heap = CFuzzGuard::HeapsValid();
  if (!options.quiet)
    printf("outcome: %s%s, after %.1f ms\n", kNames[kind],
           heap ? "" : ", and a heap fails validation",
           double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart));
  if (!detail.empty() && !options.quiet) printf("%s\n", detail.c_str());
  FuzzEmptyFolder(folder);
  RemoveDirectoryW(folder.c_str());
  // A heap that fails validation counts as a finding even when the target reported a normal
  // outcome.
  return kind == kOutcomeFault || !heap ? kFuzzExitFindings : kFuzzExitClean;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Unbuffered, because TerminateProcess, which the guard uses, does not flush the C library's
  // buffers and printed lines would be lost.
  setvbuf(stdout, nullptr, _IONBF, 0);
  COptions options;
  if (!ParseOptions(argc, argv, options)) return kFuzzExitUsage;
  if (options.tests.empty()) options.tests = DefaultTestsFolder();
  if (options.out.empty()) options.out = L"fuzz-findings";
  // Made absolute before the guard and the children's command lines take it, so all processes
  // write to the same folder.
  options.out = FullPath(options.out);
  options.tests = FullPath(options.tests);
  CreateDirectoryW(options.out.c_str(), nullptr);
  // Comes before the seeds are loaded, so a crash during loading is caught as well; the finding
  // then names the target "none".
  CFuzzGuard::Install(options.out, options.realBoxes != 0);

  CFuzzSeeds seeds;
  // Loaded anew in each process. Inputs are picked by position in the pools, so an iteration gives
  // the same text elsewhere only if the tests folder holds the same seeds.
  seeds.Load(options.tests);
  {
    // The offset of 1000 keeps this folder's name apart from the one RunChild makes in the same
    // process, as long as there are fewer than 1000 children.
    std::wstring folder = MakeRunFolder(1000 + options.childIndex);
    AddEncodedSeeds(seeds, folder);
    FuzzEmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
  }
  if (options.list) {
    for (const auto& pool : seeds.Pools())
      printf("pool %-24s %6zu seeds\n", Narrow(pool.first).c_str(), pool.second.size());
    for (const CFuzzTarget& target : FuzzTargets()) printf("target %s\n", target.name);
    return kFuzzExitClean;
  }
  // Tested first, since a child must never clear the findings or start children of its own. The
  // job count it was given becomes its step.
  if (options.child) return RunChild(options, seeds, options.jobs);
  if (options.haveIteration || !options.replay.empty()) return RunOne(options, seeds);
  ClearFindings(options.out);
  printf("fuzzing for %.0f s with seed %llu; findings go to %s\n", options.seconds,
         (unsigned long long)options.seed, Narrow(options.out).c_str());
  return Supervise(options, seeds);
}
