// Statistics over repeated runs, with hyperfine's names: mean, stddev (sample, n - 1), median, min, max.
// A score's number is the leading decimal of its slot text ("123.45 fps" -> 123.45). A test that timed
// zero ticks writes a bound (">251000.0 fps"); the bound counts as the number. "N/A yet" and texts
// whose number is not finite have none and take no part in the statistics.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace batch {

std::optional<double> ScoreNumber(const std::string& text);

struct Stats {
  size_t count = 0;        // 0: no numbers, every other field is meaningless
  double mean = 0, stddev = 0, median = 0, min = 0, max = 0;
  bool hasStddev = false;  // needs two values
};
Stats Summarize(const std::vector<double>& values);

}  // namespace batch
