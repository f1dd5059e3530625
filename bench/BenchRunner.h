// Runs the benchmark's workloads on the engine in-process (string sources and destinations
// through CProcessingContext::ProcessTemplate) and prints one machine-readable RESULT line
// per figure; every workload also checks its result, so a wrong answer is never timed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NQuorvelBench {

struct CBenchOptions {
  bool smoke = false;  // tiny sizes, one run each: keeps the program building and working
  int warmups = 1;
  int runs = 5;       // timed runs of the small workloads
  int largeRuns = 3;  // timed runs of the 10 MB workloads and of 1,000,000 items
  size_t largeChars = 10u * 1000u * 1000u;  // size of the xml, csv and parse inputs
  int tableRows = 1000;
  int tableCells = 10;
  std::vector<int> scalingSizes{1000, 10000, 100000, 1000000};
  std::wstring workDir;  // where the inputs and outputs for the peers go; empty: nowhere
  bool heap = false;     // every block from the C heap (marked heap=1)
};

class CBenchRunner {
public:
  explicit CBenchRunner(const CBenchOptions& options) : m_Options(options) {}
  virtual ~CBenchRunner() {}

  // The workload names, in the order of a full run.
  static std::vector<std::string> WorkloadNames();
  // Runs one workload by name; false when it failed its check or is unknown.
  bool Run(const std::string& name);
  // Runs the workload once and prints the process's peak memory (PEAK line).
  bool RunForPeak(const std::string& name);

private:
  bool RunTable();
  bool RunScaling();
  bool RunXmlModule();
  bool RunXml();
  bool RunCsv();
  bool RunParse();
  int RunsFor(bool large) const;

  CBenchOptions m_Options;
  bool m_PeakMode = false;
};

}  // namespace NQuorvelBench
