// Statistics of repeated scores.
#include "frontend/core/stats.h"

#include <algorithm>
#include <cmath>

namespace batch {

Stats Summarize(const std::vector<double>& values) {
  Stats s;
  s.count = values.size();
  if (values.empty()) return s;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : sorted) sum += v;
  s.mean = sum / static_cast<double>(s.count);
  s.min = sorted.front();
  s.max = sorted.back();
  size_t mid = s.count / 2;
  // Sorting puts the median in the middle: {4, 1, 3, 2} has mid 2 and gives (2 + 3) / 2 = 2.5,
  // while an odd count takes sorted[mid] alone.
  s.median = s.count % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  if (s.count >= 2) {
    double squares = 0;
    for (double v : sorted) squares += (v - s.mean) * (v - s.mean);
    s.stddev = std::sqrt(squares / static_cast<double>(s.count - 1));
    s.hasStddev = true;
    // With a mean of 0 or below, cv stays 0, so there is no division by zero.
    if (s.mean > 0) s.cv = s.stddev / s.mean;
  }
  return s;
}

}  // namespace batch
