// Statistics of repeated scores.
#include "frontend/batch/stats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace batch {

// Reads the number at the start of a score's text and reduces the numbers of repeated runs to
// summary figures. ScoreNumber checks the first character itself, because strtod would also accept
// words such as "nan"; "-inf" passes that check and is refused as not finite.
std::optional<double> ScoreNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && (text[at] == '>' || text[at] == '<')) ++at;
  if (at == text.size()) return std::nullopt;
  char first = text[at];
  if (!std::isdigit(static_cast<unsigned char>(first)) && first != '-' && first != '+' && first != '.')
    return std::nullopt;
  const char* start = text.c_str() + at;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  if (end == start || !std::isfinite(value)) return std::nullopt;
  return value;
}

Stats Summarize(const std::vector<double>& values) {
  Stats s;
  s.count = values.size();
  // Leaves before front, back and the division by the count, which need at least one value.
  if (values.empty()) return s;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : sorted) sum += v;
  s.mean = sum / static_cast<double>(s.count);
  s.min = sorted.front();
  s.max = sorted.back();
  size_t mid = s.count / 2;
  // For 1, 2, 3, 4 mid is 2, giving (2 + 3) / 2 = 2.5.
  s.median = s.count % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  if (s.count >= 2) {
    double squares = 0;
    for (double v : sorted) squares += (v - s.mean) * (v - s.mean);
    // For 2, 4, 6 the squares sum to 8, and 8 / 2 gives a deviation of 2.
    s.stddev = std::sqrt(squares / static_cast<double>(s.count - 1));
    s.hasStddev = true;
  }
  return s;
}

}  // namespace batch
