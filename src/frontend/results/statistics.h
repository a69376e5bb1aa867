// How sure a score is and how different two sets of runs are: pure functions over the values of
// repeated runs (any order; every value must be finite, see each function for what it returns when
// one is not). Higher is better for every score here (frames per second and points).
//
// Methods, each chosen to need no assumption about the shape of the runs' distribution (a busy
// machine makes it skewed, with a long tail of slow runs):
//
// - Median: the middle value, or the mean of the two middle values of an even count.
// - MedianConfidence: the distribution-free interval of the median from order statistics. For sorted
//   values x(1) ≤ … ≤ x(n), the interval [x(k), x(n+1-k)] holds the true median with probability
//   1 - 2·P(B ≤ k-1), B ~ Binomial(n, 1/2) (the sign-test interval). We take the largest k, the
//   narrowest such pair, whose coverage is still at least 95 %. Below 6 runs no pair reaches 95 %
//   (5 runs: min..max covers 93.75 %): the interval is then min..max, `reached` is false and
//   `coverage` says what it really covers (n = 1: 0).
// - TukeyOutliers: Tukey's fences, Q1 - 1.5·IQR and Q3 + 1.5·IQR, with the quartiles by linear
//   interpolation between order statistics (Hyndman and Fan's type 7: NumPy's default "linear", R's
//   default). Values outside are counted and named, never dropped.
// - MannWhitney: the two-sided Mann-Whitney U test. U is the first sample's: the pairs (a, b) with
//   a > b, a tie counting one half. Exact null distribution when no value occurs twice in the pooled
//   runs and each sample has at most kExactLimit (50) values, where it costs at most about a million
//   additions; otherwise the normal approximation with the tie correction of the variance and a
//   continuity correction of 1/2 (SciPy's mannwhitneyu with use_continuity). The p-value is capped
//   at 1.
// - MedianRatio: the ratio of medians, other / base, with a 95 % interval for the ratio from the
//   Hodges-Lehmann shift on log values (Moses' interval): of the m·n pairwise differences
//   log(b) - log(a), sorted, the c-th smallest and the c-th largest, where c is the largest count with
//   P(U ≤ c-1) ≤ 2.5 % under the U test's null distribution (exact as above when each sample has at
//   most kExactLimit values, else its normal approximation). It is chosen over a bootstrap because it
//   is exact and repeatable without a random generator, it is the interval that the U test itself
//   implies (with the exact distribution it leaves out 1 just when the test's p-value is at most
//   5 %), and a bootstrap of a median from a handful of runs resamples a few distinct values badly.
//   It needs values above 0. When even the widest pair (the smallest and largest difference) covers
//   less than 95 %, it is given with `reached` false and its real coverage.
// - Compare: the verdict, see there.
#pragma once
#include <cstddef>
#include <vector>

namespace results {

inline constexpr double kConfidence = 0.95;  // every interval here
inline constexpr double kSignificance = 0.05;  // the U test's level in Compare
inline constexpr size_t kExactLimit = 50;  // the U distribution is exact up to this many values a side

// NaN for no values or a non-finite value.
double Median(const std::vector<double>& values);

// The p-quantile (0 ≤ p ≤ 1) of finite values sorted in ascending order (at least one), by linear
// interpolation between order statistics (type 7).
double QuantileOfSorted(const std::vector<double>& sorted, double p);

struct MedianInterval {
  size_t count = 0;  // 0: no values (or a non-finite one): nothing below is meaningful
  double median = 0;
  double low = 0, high = 0;
  size_t lowRank = 0, highRank = 0;  // 1-based ranks of low and high among the sorted values
  double coverage = 0;  // the probability that [low, high] holds the true median
  bool reached = false;  // coverage ≥ 95 %: 6 values or more
};
MedianInterval MedianConfidence(const std::vector<double>& values);

struct Outliers {
  bool usable = false;  // some values, all finite
  double q1 = 0, q3 = 0, lowFence = 0, highFence = 0;
  std::vector<size_t> indexes;  // positions (0-based, ascending) of the values outside the fences
  std::vector<double> values;  // those values, in the same order
};
Outliers TukeyOutliers(const std::vector<double>& values);

enum class UMethod { Exact, Normal };
struct UTest {
  bool usable = false;  // both samples have values, all finite
  double u = 0;  // the first sample's U, 0 ≤ u ≤ m·n
  double p = 1;  // two-sided
  UMethod method = UMethod::Exact;
  bool ties = false;  // some value occurs more than once in the pooled runs
};
UTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b);

// The smallest two-sided p-value the U test can give for samples of m and n values:
// 2 / C(m + n, m), reached when every value of one lies above every value of the other.
double SmallestPValue(size_t m, size_t n);
// Whether samples of m and n values can ever differ significantly at 5 %: at least 4 runs on each
// side (or 3 and 5, 2 and 8, 1 and 40): 2 / C(m + n, m) below 0.05.
bool CanReachSignificance(size_t m, size_t n);

struct RatioInterval {
  bool usable = false;  // both samples have values, all finite and above 0
  double ratio = 0;  // Median(other) / Median(base)
  double low = 0, high = 0;  // the interval of the ratio
  double coverage = 0;
  bool reached = false;  // coverage ≥ 95 %
};
RatioInterval MedianRatio(const std::vector<double>& base, const std::vector<double>& other);

enum class Verdict {
  Faster,  // significant, and the ratio of medians is at least 1 + noise
  Slower,  // significant, and the ratio of medians is at most 1 - noise
  WithinNoise,  // significant, but the ratio of medians moves less than the noise
  NoSignificantChange,  // the U test's p-value is 0.05 or more
  NotEnoughRuns,  // !CanReachSignificance: no outcome of these runs could be significant
  NotComparable,  // a value is not finite or not above 0
};
// "faster", "slower", "no change within noise", "no significant change", "not enough runs",
// "not comparable".
const char* VerdictText(Verdict verdict);

inline constexpr double kDefaultNoisePercent = 2.0;
struct Comparison {
  Verdict verdict = Verdict::NotComparable;
  UTest test;
  RatioInterval ratio;
};
// `other` against `base`: the verdict is decided by the U test at 5 % and then by the ratio of
// medians against the noise threshold, in that order, as the enum above says.
Comparison Compare(const std::vector<double>& base, const std::vector<double>& other,
                   double noisePercent = kDefaultNoisePercent);

}  // namespace results
