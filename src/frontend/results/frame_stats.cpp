// Frame pacing from present times (the definitions are in the header).
#include "frontend/results/frame_stats.h"

#include <algorithm>
#include <numeric>

#include "frontend/results/statistics.h"

namespace results {

// Takes the differences of successive present times, sorts them once and reads the median, the
// 99th percentile, the worst and the slowest 1 % off the sorted list.
FramePacing PacingOf(const std::vector<double>& presentMs) {
  FramePacing pacing;
  pacing.frames = presentMs.size();
  if (presentMs.size() < 2) return pacing;
  std::vector<double> times(presentMs.size() - 1);
  for (size_t i = 1; i < presentMs.size(); ++i) times[i - 1] = presentMs[i] - presentMs[i - 1];
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  pacing.known = true;
  pacing.medianMs = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  pacing.p99Ms = QuantileOfSorted(times, 0.99);
  pacing.worstMs = times.back();
  // Division rounded up: 100 frame times give 1, 101 give 2. With n at least 1 the mean below has
  // a divisor above zero.
  const size_t slowest = (n + 99) / 100;
  const double mean = std::accumulate(times.end() - static_cast<std::ptrdiff_t>(slowest), times.end(), 0.0) /
                      static_cast<double>(slowest);
  if (mean > 0) {
    pacing.lowFpsKnown = true;
    pacing.low1PctFps = 1000 / mean;
  }
  return pacing;
}

}  // namespace results
