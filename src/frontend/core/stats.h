// Statistics over repeated runs, with hyperfine's names: mean, stddev (sample, n - 1), median, min,
// max; and the coefficient of variation, stddev / mean, as Google Benchmark's "_cv" gives it.
#pragma once
#include <cstddef>
#include <vector>

namespace batch {

struct Stats {
  size_t count = 0;        // 0: no numbers, every other field is meaningless
  double mean = 0, stddev = 0, median = 0, min = 0, max = 0;
  double cv = 0;           // stddev / mean; meaningful with hasStddev and a mean above 0
  bool hasStddev = false;  // needs two values
};
Stats Summarize(const std::vector<double>& values);

}  // namespace batch
