// Wall-clock timing for the benchmark: one run timed with the performance counter, and the
// median of several runs after warm-up runs.
#pragma once

#include <functional>

namespace NQuorvelBench {

// Measures the time between Start and Stop with QueryPerformanceCounter.
class CBenchTimer {
public:
  CBenchTimer();
  virtual ~CBenchTimer() {}
  void Start();
  // Seconds since Start.
  double Stop() const;

private:
  long long m_Frequency;
  long long m_Start;
};

// Runs oneRun warmups times (results dropped), then runs times, and gives the median of the
// seconds the timed runs reported. oneRun times its own work, so set-up between runs stays
// out of the figure.
double MedianSeconds(int warmups, int runs, const std::function<double()>& oneRun);

}  // namespace NQuorvelBench
