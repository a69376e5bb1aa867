// The statistics of repeated runs against answers computed apart from this code, with SciPy and NumPy
// by tests/frontend/statistics_known_answers.py (its docstring names the function behind each
// column; run it and paste its rows over the tables to recompute them).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frontend/results/statistics.h"

namespace {

using namespace results;

// Relative closeness: the C++ code and SciPy sum the same probabilities in other orders.
void ExpectClose(double expected, double actual, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// Many runs without ties, as the script makes them: 4 million pairs for the ratio's interval, and
// every rank and critical value far from the small cases'.
std::vector<double> Generated(int side, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(side == 0 ? 1000 + (i * 7919) % 10007 / 10.0 + 0.25 : 1003 + (i * 7901) % 10009 / 10.0 + 0.5);
  }
  return values;
}

struct SingleCase {
  const char* name;
  std::vector<double> values;
  double median, low, high;
  size_t lowRank, highRank;
  double coverage;
  bool reached;
  double q1, q3;
  std::vector<size_t> outliers;
};

// Columns: numpy.median; the interval's ranks from scipy.stats.binom.cdf; numpy.percentile(linear).
const SingleCase kSingles[] = {
{"one", {42.0}, 42.0, 42.0, 42.0, 1, 1, 0.0, false, 42.0, 42.0, {}},
{"two", {3.0, 1.0}, 2.0, 1.0, 3.0, 1, 2, 0.5, false, 1.5, 2.5, {}},
{"five", {5477.61, 3276.9, 2962.6, 5529.5, 4100.2}, 4100.2, 2962.6, 5529.5, 1, 5, 0.9375, false, 3276.9, 5477.61, {}},
{"six", {10.2, 9.8, 10.0, 10.1, 9.9, 10.4}, 10.05, 9.8, 10.4, 1, 6, 0.96875, true, 9.925, 10.174999999999999, {}},
{"ten_one_slow_outlier", {100.1, 99.7, 100.4, 100.0, 99.9, 100.2, 131.5, 100.3, 99.8, 100.05}, 100.07499999999999, 99.8, 100.4, 2, 9, 0.978515625, true, 99.92500000000001, 100.275, {6}},
{"twenty_with_ties", {7.0, 5.0, 8.0, 6.0, 30.0, 7.0, 9.0, 5.0, 6.0, 10.0, 7.0, 8.0, 11.0, 6.0, 12.0, 7.0, 8.0, 9.0, 14.0, 10.0}, 8.0, 7.0, 10.0, 6, 15, 0.9586105346679688, true, 6.75, 10.0, {4}},
{"seven_both_fences", {54.0, 1.0, 50.0, 200.0, 52.0, 51.0, 53.0}, 52.0, 1.0, 200.0, 1, 7, 0.984375, true, 50.5, 53.5, {1, 3}},
{"all_equal", {7.0, 7.0, 7.0, 7.0, 7.0, 7.0}, 7.0, 7.0, 7.0, 1, 6, 0.96875, true, 7.0, 7.0, {}},
// Written by hand near double's largest: the middle of two of them is finite, as are the quartiles.
{"near_the_largest", {1e308, 1e308, 1.5e308, 1.5e308}, 1.25e308, 1e308, 1.5e308, 1, 4, 0.875, false, 1e308, 1.5e308, {}},{"two_thousand", Generated(0, 2000), 1501.0, 1479.25, 1523.65, 956, 1045, 0.9534471795082161, true, 1250.3249999999998, 1750.95, {}},
};

TEST(Statistics, MedianItsIntervalAndTukeysFencesMatchTheKnownAnswers) {
  for (const SingleCase& c : kSingles) {
    SCOPED_TRACE(c.name);
    ExpectClose(c.median, Median(c.values), "median");
    const MedianInterval interval = MedianConfidence(c.values);
    EXPECT_EQ(interval.count, c.values.size());
    ExpectClose(c.median, interval.median, "interval's median");
    EXPECT_EQ(interval.low, c.low);
    EXPECT_EQ(interval.high, c.high);
    EXPECT_EQ(interval.lowRank, c.lowRank);
    EXPECT_EQ(interval.highRank, c.highRank);
    ExpectClose(c.coverage, interval.coverage, "coverage");
    EXPECT_EQ(interval.reached, c.reached);

    const Outliers outliers = TukeyOutliers(c.values);
    EXPECT_TRUE(outliers.usable);
    ExpectClose(c.q1, outliers.q1, "q1");
    ExpectClose(c.q3, outliers.q3, "q3");
    EXPECT_EQ(outliers.indexes, c.outliers);
    ASSERT_EQ(outliers.values.size(), c.outliers.size());
    for (size_t i = 0; i < c.outliers.size(); ++i) EXPECT_EQ(outliers.values[i], c.values[c.outliers[i]]);
  }
}

struct PairCase {
  const char* name;
  std::vector<double> base, other;
  double u, p;
  bool exact;
  double ratio, low, high, coverage;
  bool reached;
  Verdict verdict;
};

// 60 values a side without ties, as the script makes them: past kExactLimit, so everything there is
// the normal approximation.
std::vector<double> Large(int side) {
  std::vector<double> values;
  for (int i = 0; i < 60; ++i) {
    values.push_back(side == 0 ? 1000 + (i * 37) % 61 + 0.25 : 1003 + (i * 41) % 67 + 0.5);
  }
  return values;
}

// Columns: u and p from scipy.stats.mannwhitneyu (exact: its method "exact", else "asymptotic");
// ratio by numpy.median; the interval's rank from the U distribution counted over every order of the
// pooled values (normal quantile past 50 a side); the verdict by Compare's rule over p and ratio.
const PairCase kPairs[] = {
{"equal_samples", {100.1, 99.7, 100.4, 100.0, 99.9}, {100.1, 99.7, 100.4, 100.0, 99.9}, 12.5, 1.0, false, 1.0, 0.996003996003996, 1.004012036108325, 0.9682539682539683, true, Verdict::NoSignificantChange},
{"faster_by_20_percent", {100.1, 99.7, 100.4, 100.0, 99.9}, {120.11999999999999, 119.64, 120.48, 120.0, 119.88}, 0.0, 0.007936507936507936, true, 1.2, 1.1952047952047955, 1.2048144433299903, 0.9682539682539683, true, Verdict::Faster},
{"slower_by_20_percent", {100.1, 99.7, 100.4, 100.0, 99.9}, {80.08, 79.76, 80.32000000000001, 80.0, 79.92000000000002}, 25.0, 0.007936507936507936, true, 0.8, 0.7968031968031969, 0.8032096288866599, 0.9682539682539683, true, Verdict::Slower},
{"overlapping_five", {100.1, 99.7, 100.4, 100.0, 99.9}, {100.3, 99.6, 100.6, 99.95, 100.2}, 10.0, 0.6904761904761905, true, 1.002, 0.9955179282868524, 1.006018054162488, 0.9682539682539683, true, Verdict::NoSignificantChange},
{"six_against_nine", {51.2, 49.8, 50.5, 52.1, 48.7, 50.9}, {53.3, 52.4, 51.7, 54.0, 50.2, 53.8, 52.9, 55.1, 49.9}, 9.0, 0.03596403596403597, true, 1.0433925049309665, 1.005758157389635, 1.076171875, 0.9504495504495505, true, Verdict::Faster},
{"ties", {10.0, 11.0, 11.0, 12.0, 13.0, 13.0, 13.0, 14.0}, {12.0, 13.0, 14.0, 14.0, 15.0, 15.0, 16.0, 17.0}, 8.0, 0.012439175316984458, false, 1.16, 1.0769230769230766, 1.3636363636363635, 0.9501165501165502, true, Verdict::Faster},
{"one_percent_apart", {100.0, 100.01, 100.02, 100.03, 100.04, 100.05, 100.06, 100.07, 100.08, 100.09}, {101.0, 101.01010000000001, 101.0202, 101.0303, 101.0404, 101.0505, 101.06060000000001, 101.07069999999999, 101.0808, 101.0909}, 0.0, 1.082508822446903e-05, true, 1.01, 1.009697151424288, 1.0103029394121177, 0.9567429474550218, true, Verdict::WithinNoise},
{"four_each_apart", {20.0, 20.5, 21.0, 21.5}, {25.0, 25.5, 26.0, 26.5}, 0.0, 0.02857142857142857, true, 1.2409638554216869, 1.1627906976744184, 1.3250000000000002, 0.9714285714285714, true, Verdict::Faster},
{"three_each_apart", {20.0, 20.5, 21.0}, {25.0, 25.5, 26.0}, 0.0, 0.1, true, 1.2439024390243902, 1.1904761904761902, 1.3000000000000003, 0.9, false, Verdict::NotEnoughRuns},
{"one_each", {100.0}, {120.0}, 0.0, 1.0, true, 1.2, 1.1999999999999993, 1.1999999999999993, 0.0, false, Verdict::NotEnoughRuns},
{"sixty_each", Large(0), Large(1), 1487.0, 0.10096366657226129, false, 1.0050933786078098, 0.9983305509181967, 1.0125562662876093, 0.9500470427264741, true, Verdict::NoSignificantChange},{"two_thousand_each", Generated(0, 2000), Generated(1, 2000), 1984751.0, 0.6762796841662296, false, 1.0027981345769488, 0.9905431952122069, 1.0146986610796482, 0.950002524839446, true, Verdict::NoSignificantChange},
};

TEST(Statistics, UTestRatioAndVerdictMatchTheKnownAnswers) {
  for (const PairCase& c : kPairs) {
    SCOPED_TRACE(c.name);
    const Comparison comparison = Compare(c.base, c.other);
    EXPECT_EQ(comparison.verdict, c.verdict) << VerdictText(comparison.verdict);
    const UTest& test = comparison.test;
    ASSERT_TRUE(test.usable);
    EXPECT_EQ(test.u, c.u);
    ExpectClose(c.p, test.p, "p");
    EXPECT_EQ(test.method == UMethod::Exact, c.exact);
    const RatioInterval& ratio = comparison.ratio;
    ASSERT_TRUE(ratio.usable);
    ExpectClose(c.ratio, ratio.ratio, "ratio");
    ExpectClose(c.low, ratio.low, "low");
    ExpectClose(c.high, ratio.high, "high");
    ExpectClose(c.coverage, ratio.coverage, "coverage");
    EXPECT_EQ(ratio.reached, c.reached);
    EXPECT_LE(ratio.low, ratio.high);
  }
}

// The other way round, the test is the mirror image: U becomes m·n - U, p and the verdict's
// significance stay, and the ratio and its interval invert.
TEST(Statistics, SwappingTheSamplesMirrorsTheTest) {
  for (const PairCase& c : kPairs) {
    SCOPED_TRACE(c.name);
    const Comparison forward = Compare(c.base, c.other);
    const Comparison backward = Compare(c.other, c.base);
    EXPECT_EQ(backward.test.u, static_cast<double>(c.base.size() * c.other.size()) - forward.test.u);
    ExpectClose(forward.test.p, backward.test.p, "p");
    ExpectClose(1 / forward.ratio.ratio, backward.ratio.ratio, "ratio");
    ExpectClose(1 / forward.ratio.high, backward.ratio.low, "low");
    ExpectClose(1 / forward.ratio.low, backward.ratio.high, "high");
  }
}

struct SmallestCase {
  size_t m, n;
  double smallest;
};
// Column: 2 / scipy.special.comb(m + n, m, exact=True).
const SmallestCase kSmallest[] = {
{0, 10, 1.0},
{1, 1, 1.0},
{3, 3, 0.1},
{3, 4, 0.05714285714285714},
{3, 5, 0.03571428571428571},
{4, 4, 0.02857142857142857},
{2, 7, 0.05555555555555555},
{2, 8, 0.044444444444444446},
{1, 39, 0.05},
{1, 40, 0.04878048780487805},
{5, 5, 0.007936507936507936},
};

TEST(Statistics, TooFewRunsCanNeverBeSignificant) {
  for (const SmallestCase& c : kSmallest) {
    SCOPED_TRACE(std::to_string(c.m) + " and " + std::to_string(c.n));
    ExpectClose(c.smallest, SmallestPValue(c.m, c.n), "smallest p");
    EXPECT_EQ(CanReachSignificance(c.m, c.n), c.smallest < 0.05);
    EXPECT_EQ(CanReachSignificance(c.n, c.m), c.smallest < 0.05);
  }
}

TEST(Statistics, NoValuesOrUnusableValuesGiveNoAnswerInsteadOfANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const std::vector<double>& bad : {std::vector<double>{}, {1.0, nan, 2.0}, {inf, 1.0}}) {
    EXPECT_TRUE(std::isnan(Median(bad)));
    EXPECT_EQ(MedianConfidence(bad).count, 0u);
    EXPECT_FALSE(TukeyOutliers(bad).usable);
    EXPECT_FALSE(MannWhitney(bad, {1, 2, 3}).usable);
    EXPECT_FALSE(MannWhitney({1, 2, 3}, bad).usable);
    EXPECT_FALSE(MedianRatio(bad, {1, 2, 3}).usable);
  }
  // The ratio works on logarithms: zero and negative scores have none.
  EXPECT_FALSE(MedianRatio({1, 2, 3}, {0, 1, 2}).usable);
  EXPECT_FALSE(MedianRatio({-1, 2, 3}, {1, 2, 3}).usable);
  EXPECT_EQ(Compare({1, 2, 3, 4}, {2, 3, 4, -5}).verdict, Verdict::NotComparable);
  EXPECT_EQ(Compare({1, 2, 3, 4}, {2, 3, nan, 5}).verdict, Verdict::NotComparable);
  EXPECT_EQ(Compare({}, {}).verdict, Verdict::NotEnoughRuns);
  EXPECT_EQ(Compare({}, {1, 2, 3, 4, 5, 6}).verdict, Verdict::NotEnoughRuns);
}

// The noise threshold decides only once the test has: a 3 % change is faster with the default 2 %
// and within noise at 5 %.
TEST(Statistics, TheNoiseThresholdIsAPercentOfTheRatio) {
  const std::vector<double> base = {100.0, 100.2, 99.9, 100.1, 99.8, 100.05};
  std::vector<double> other;
  for (double v : base) other.push_back(v * 1.03);
  EXPECT_EQ(Compare(base, other).verdict, Verdict::Faster);
  EXPECT_EQ(Compare(base, other, 5.0).verdict, Verdict::WithinNoise);
  EXPECT_EQ(Compare(other, base, 5.0).verdict, Verdict::WithinNoise);
  EXPECT_EQ(Compare(other, base).verdict, Verdict::Slower);
  EXPECT_STREQ(VerdictText(Verdict::WithinNoise), "no change within noise");
}

}  // namespace
