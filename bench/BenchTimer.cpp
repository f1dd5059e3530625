/*
 * Turns performance-counter ticks into seconds and reduces repeated runs to a median, which one
 * slow run sways far less than it would a mean.
 */
#include "bench/BenchTimer.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace NQuorvelBench {

// The frequency starts at 1, so Stop has a non-zero divisor even when the query fails.
CBenchTimer::CBenchTimer() : m_Frequency(1), m_Start(0) {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
    m_Frequency = frequency.QuadPart;
}

void CBenchTimer::Start() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  m_Start = now.QuadPart;
}

double CBenchTimer::Stop() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart - m_Start) / double(m_Frequency);
}

double MedianSeconds(int warmups, int runs, const std::function<double()>& oneRun) {
  for (int i = 0; i < warmups; ++i) oneRun();
  std::vector<double> times;
  for (int i = 0; i < std::max(runs, 1); ++i) times.push_back(oneRun());
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  // An even count averages the middle two: 4 runs use times[1] and times[2].
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace NQuorvelBench
