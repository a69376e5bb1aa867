// Medians, their intervals, outliers, the U test and the verdict (the methods are in the header).
#include "frontend/results/statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace results {
namespace {

constexpr double kTolerance = 1e-12;  // rounding of summed probabilities
constexpr double kZ975 = 1.959963984540054;  // the normal distribution's 97.5 % quantile

bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool AllPositive(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v > 0; });
}

std::vector<double> Sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

double MedianOfSorted(const std::vector<double>& sorted) {
  const size_t mid = sorted.size() / 2;
  // std::midpoint: two values near double's largest have a finite middle, where their sum does not.
  return sorted.size() % 2 ? sorted[mid] : std::midpoint(sorted[mid - 1], sorted[mid]);
}

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The cumulative distribution of B ~ Binomial(n, 1/2), one term at a time: P(B ≤ 0), P(B ≤ 1), …
// The terms are kept as logarithms, so that a large n does not underflow 2^-n.
class BinomialHalf {
 public:
  explicit BinomialHalf(size_t n) : n_(n), logTerm_(-static_cast<double>(n) * std::log(2.0)), cdf_(std::exp(logTerm_)) {}
  double cdf() const { return std::min(cdf_, 1.0); }  // P(B ≤ i)
  void Next() {
    ++i_;
    logTerm_ += std::log(static_cast<double>(n_ - i_ + 1) / static_cast<double>(i_));
    cdf_ += std::exp(logTerm_);
  }

 private:
  size_t n_, i_ = 0;
  double logTerm_, cdf_;
};

// P(U ≤ k), k = 0 … m·n, for samples of m and n values with no ties, when every order of the m + n
// values is equally likely. Built by the recurrence on the largest value: it is one of the first
// sample's (probability i / (i + j); it then beats all j values of the second, adding j to U) or one
// of the second's (adding nothing). Probabilities rather than counts, so nothing overflows.
std::vector<double> UCumulative(size_t m, size_t n) {
  std::vector<std::vector<double>> row(n + 1, std::vector<double>{1.0});  // i = 0: U is 0
  for (size_t i = 1; i <= m; ++i) {
    std::vector<std::vector<double>> next(n + 1);
    next[0] = {1.0};
    for (size_t j = 1; j <= n; ++j) {
      next[j].assign(i * j + 1, 0.0);
      const double fromFirst = static_cast<double>(i) / static_cast<double>(i + j);
      for (size_t u = 0; u < row[j].size(); ++u) next[j][u + j] += fromFirst * row[j][u];
      for (size_t u = 0; u < next[j - 1].size(); ++u) next[j][u] += (1 - fromFirst) * next[j - 1][u];
    }
    row = std::move(next);
  }
  std::vector<double> cumulative = std::move(row[n]);
  for (size_t u = 1; u < cumulative.size(); ++u) cumulative[u] += cumulative[u - 1];
  return cumulative;
}

bool UseExact(size_t m, size_t n) { return m <= kExactLimit && n <= kExactLimit; }

// Doubles as unsigned numbers in the same order, so that a search over doubles takes 64 steps.
uint64_t OrderKey(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
}

double FromOrderKey(uint64_t key) {
  const uint64_t bits = key >> 63 ? key & ~(uint64_t{1} << 63) : ~key;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The k-th smallest (from 1) of the m·n differences y - x, x from xs and y from ys (both sorted),
// without listing them (a file of many runs would make millions): the count of differences at or
// below t grows by steps exactly at the differences, so the smallest double t whose count reaches k
// is the k-th difference itself. The count takes one pass of two pointers, because y - x falls as x
// grows; the search over the doubles between the smallest and largest difference takes 64 counts.
double KthDifference(const std::vector<double>& xs, const std::vector<double>& ys, size_t k) {
  auto countAtOrBelow = [&](double t) {
    size_t count = 0, below = 0;
    for (double x : xs) {
      while (below < ys.size() && ys[below] - x <= t) ++below;
      count += below;
    }
    return count;
  };
  uint64_t low = OrderKey(ys.front() - xs.back()), high = OrderKey(ys.back() - xs.front());
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    if (countAtOrBelow(FromOrderKey(middle)) >= k) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return FromOrderKey(low);
}

}  // namespace

double Median(const std::vector<double>& values) {
  if (values.empty() || !AllFinite(values)) return std::numeric_limits<double>::quiet_NaN();
  return MedianOfSorted(Sorted(values));
}

double QuantileOfSorted(const std::vector<double>& sorted, double p) {
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const size_t below = static_cast<size_t>(std::floor(h));
  const size_t above = std::min(below + 1, sorted.size() - 1);
  return std::lerp(sorted[below], sorted[above], h - static_cast<double>(below));
}

MedianInterval MedianConfidence(const std::vector<double>& values) {
  MedianInterval interval;
  if (values.empty() || !AllFinite(values)) return interval;
  const std::vector<double> sorted = Sorted(values);
  const size_t n = sorted.size();
  interval.count = n;
  interval.median = MedianOfSorted(sorted);
  // The largest k with coverage 1 - 2·P(B ≤ k-1) ≥ 95 %; the coverage only falls as k grows.
  BinomialHalf binomial(n);
  size_t k = 1;
  double coverage = 1 - 2 * binomial.cdf();
  while (k + 1 <= (n + 1) / 2) {
    binomial.Next();  // P(B ≤ k)
    const double narrower = 1 - 2 * binomial.cdf();
    if (narrower < kConfidence - kTolerance) break;
    ++k;
    coverage = narrower;
  }
  interval.lowRank = k;
  interval.highRank = n + 1 - k;
  interval.low = sorted[k - 1];
  interval.high = sorted[n - k];
  interval.coverage = std::max(coverage, 0.0);
  interval.reached = coverage >= kConfidence - kTolerance;
  return interval;
}

Outliers TukeyOutliers(const std::vector<double>& values) {
  Outliers outliers;
  if (values.empty() || !AllFinite(values)) return outliers;
  const std::vector<double> sorted = Sorted(values);
  outliers.usable = true;
  outliers.q1 = QuantileOfSorted(sorted, 0.25);
  outliers.q3 = QuantileOfSorted(sorted, 0.75);
  const double iqr = outliers.q3 - outliers.q1;
  outliers.lowFence = outliers.q1 - 1.5 * iqr;
  outliers.highFence = outliers.q3 + 1.5 * iqr;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] < outliers.lowFence || values[i] > outliers.highFence) {
      outliers.indexes.push_back(i);
      outliers.values.push_back(values[i]);
    }
  }
  return outliers;
}

UTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
  UTest test;
  if (a.empty() || b.empty() || !AllFinite(a) || !AllFinite(b)) return test;
  const size_t m = a.size(), n = b.size(), total = m + n;
  // Ranks of the pooled values, ties sharing their mean rank.
  std::vector<std::pair<double, bool>> pooled;  // value, from the first sample
  pooled.reserve(total);
  for (double v : a) pooled.emplace_back(v, true);
  for (double v : b) pooled.emplace_back(v, false);
  std::sort(pooled.begin(), pooled.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  double rankSumA = 0, tieTerm = 0;
  for (size_t start = 0; start < total;) {
    size_t end = start;
    while (end < total && pooled[end].first == pooled[start].first) ++end;
    const double t = static_cast<double>(end - start);
    const double meanRank = static_cast<double>(start + end + 1) / 2;  // ranks start + 1 … end
    for (size_t i = start; i < end; ++i) {
      if (pooled[i].second) rankSumA += meanRank;
    }
    tieTerm += t * t * t - t;
    start = end;
  }
  const double dm = static_cast<double>(m), dn = static_cast<double>(n), dt = static_cast<double>(total);
  test.usable = true;
  test.ties = tieTerm > 0;
  test.u = rankSumA - dm * (dm + 1) / 2;
  const double larger = std::max(test.u, dm * dn - test.u);
  if (!test.ties && UseExact(m, n)) {
    test.method = UMethod::Exact;
    // 2·P(U ≥ larger) = 2·P(U ≤ m·n - larger), the distribution being symmetric.
    const std::vector<double> cumulative = UCumulative(m, n);
    const auto smaller = static_cast<size_t>(std::llround(dm * dn - larger));
    test.p = std::min(1.0, 2 * cumulative[smaller]);
    return test;
  }
  test.method = UMethod::Normal;
  const double variance = dm * dn / 12 * ((dt + 1) - tieTerm / (dt * (dt - 1)));
  if (variance <= 0) {  // every value the same
    test.p = 1;
    return test;
  }
  const double z = (larger - dm * dn / 2 - 0.5) / std::sqrt(variance);
  test.p = std::clamp(2 * NormalCdf(-z), 0.0, 1.0);
  return test;
}

double SmallestPValue(size_t m, size_t n) {
  if (m == 0 || n == 0) return 1;
  // C(m + n, k) in whole numbers (each step C(n' + i, i) is one), so that 1 and 39 give exactly 40.
  const size_t k = std::min(m, n), rest = std::max(m, n);
  uint64_t choose = 1;
  for (size_t i = 1; i <= k; ++i) {
    if (choose > std::numeric_limits<uint64_t>::max() / (rest + i)) return 0;  // beyond any level
    choose = choose * (rest + i) / i;
  }
  return std::min(1.0, 2 / static_cast<double>(choose));
}

bool CanReachSignificance(size_t m, size_t n) { return SmallestPValue(m, n) < kSignificance; }

RatioInterval MedianRatio(const std::vector<double>& base, const std::vector<double>& other) {
  RatioInterval ratio;
  if (base.empty() || other.empty() || !AllPositive(base) || !AllPositive(other)) return ratio;
  const size_t m = base.size(), n = other.size(), pairs = m * n;
  ratio.usable = true;
  ratio.ratio = Median(other) / Median(base);
  std::vector<double> logBase, logOther;
  for (double a : base) logBase.push_back(std::log(a));
  for (double b : other) logOther.push_back(std::log(b));
  std::sort(logBase.begin(), logBase.end());
  std::sort(logOther.begin(), logOther.end());
  // c: the largest count with P(U ≤ c-1) ≤ 2.5 %, at least 1.
  size_t c = 0;
  double tail = 0;  // P(U ≤ c-1) for the chosen c
  const double half = (1 - kConfidence) / 2;
  if (UseExact(m, n)) {
    const std::vector<double> cumulative = UCumulative(m, n);
    while (c < cumulative.size() && cumulative[c] <= half + kTolerance) ++c;
    tail = cumulative[c == 0 ? 0 : c - 1];
  } else {
    const double mean = static_cast<double>(pairs) / 2;
    const double sigma = std::sqrt(static_cast<double>(pairs) * static_cast<double>(m + n + 1) / 12);
    const double bound = std::floor(mean + 0.5 - kZ975 * sigma);
    c = bound < 1 ? 0 : static_cast<size_t>(bound);
    tail = NormalCdf((static_cast<double>(std::max<size_t>(c, 1)) - 0.5 - mean) / sigma);
  }
  ratio.reached = c >= 1;
  c = std::max<size_t>(c, 1);
  ratio.coverage = std::max(0.0, 1 - 2 * tail);
  ratio.low = std::exp(KthDifference(logBase, logOther, c));
  ratio.high = std::exp(KthDifference(logBase, logOther, pairs + 1 - c));
  return ratio;
}

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Faster: return "faster";
    case Verdict::Slower: return "slower";
    case Verdict::WithinNoise: return "no change within noise";
    case Verdict::NoSignificantChange: return "no significant change";
    case Verdict::NotEnoughRuns: return "not enough runs";
    case Verdict::NotComparable: return "not comparable";
  }
  return "not comparable";
}

Comparison Compare(const std::vector<double>& base, const std::vector<double>& other, double noisePercent) {
  Comparison comparison;
  if (!AllPositive(base) || !AllPositive(other)) return comparison;
  comparison.test = MannWhitney(base, other);
  comparison.ratio = MedianRatio(base, other);
  if (!CanReachSignificance(base.size(), other.size())) {
    comparison.verdict = Verdict::NotEnoughRuns;
  } else if (comparison.test.p >= kSignificance) {
    comparison.verdict = Verdict::NoSignificantChange;
  } else if (comparison.ratio.ratio >= 1 + noisePercent / 100) {
    comparison.verdict = Verdict::Faster;
  } else if (comparison.ratio.ratio <= 1 - noisePercent / 100) {
    comparison.verdict = Verdict::Slower;
  } else {
    comparison.verdict = Verdict::WithinNoise;
  }
  return comparison;
}

}  // namespace results
