// The table of fuzz targets: each takes one input (and, for templates, the parameters and
// files of the seed it came from), runs it through one part of the system and checks what
// must hold whatever the input: it ends, it crashes nothing, and it keeps its contracts
// (positions that point at what they name, texts that survive a round trip, ...).
//
// To add a target: write its run function and add a row to the table in FuzzTargets.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzEvaluation.h"
#include "tests/fuzz/FuzzSeeds.h"

enum EFuzzOutcome {
  kOutcomeResult = 0,    // the input gave a result
  kOutcomeError = 1,     // the input gave a clear error
  kOutcomeResource = 2,  // an evaluation reached the memory cap (templates may by design)
  kOutcomeFault = 3,     // a contract was broken
  kOutcomeCount = 4,
};

struct CFuzzOutcome {
  EFuzzOutcome kind;
  std::string detail;  // for faults: what was broken
};

struct CFuzzTarget;
typedef CFuzzOutcome (*FuzzRunFunction)(const CFuzzTarget& target, const CFuzzSeed& seed,
                                        const std::wstring& input, const std::wstring& folder);

struct CFuzzTarget {
  const char* name;
  const wchar_t* pool;    // the seeds it starts from
  const wchar_t* format;  // decode targets: the format keyword
  unsigned budgetMs;      // longer than this is a hang
  bool evaluates;         // runs templates: mutated inputs get their loops taken out
  unsigned weight;        // share of the iterations
  const std::vector<std::wstring>* tokens;  // syntax the mutator inserts
  FuzzRunFunction run;
};

// Every target (a decode target for every format of the program's table).
const std::vector<CFuzzTarget>& FuzzTargets();
const CFuzzTarget* FindFuzzTarget(const std::string& name);

// With loops allowed, templates run without the loop functions hidden (for inputs given by
// hand with --replay --loops 1; mutated inputs have their loops taken out anyway).
void SetFuzzLoopsAllowed(bool allowed);
// One input in `every` shows real message boxes (pressed by the guard), the others a stand-in;
// 0: none real.
void SetFuzzRealBoxes(unsigned every);

// Adds to each decoder's pool what its encoder makes of some text seeds (tree formats: of
// the seeds read as CSV lines), so that every decoder starts from well-formed texts too.
void AddEncodedSeeds(CFuzzSeeds& seeds, const std::wstring& folder);
