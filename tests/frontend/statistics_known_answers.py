#!/usr/bin/python3
"""Known answers for tests/frontend/statistics_test.cpp, computed apart from the C++ code.

Run with Debian's python3-scipy and python3-numpy (apt-get install python3-scipy python3-numpy):
    /usr/bin/python3 tests/frontend/statistics_known_answers.py
It prints the rows of the test's tables; paste them over the old ones. Who computes what:
  median                 numpy.median
  median interval        ranks from scipy.stats.binom.cdf: the largest k with 1 - 2 P(B <= k-1) >= 0.95
  quartiles, fences      numpy.percentile(method="linear"), fences at 1.5 IQR
  U, p-value             scipy.stats.mannwhitneyu(two-sided, use_continuity=True), its method forced
                         to "exact" when no value repeats and each side has at most 50, else "asymptotic"
  ratio                  numpy.median(b) / numpy.median(a)
  ratio interval         all pairwise log differences, sorted by numpy; the rank c from the U
                         distribution counted over every order of the pooled values (itertools), or,
                         above 50 a side, from scipy.stats.norm.ppf(0.975)
  verdict                the rule of results::Compare, applied to the p-value and ratio above
"""
import itertools
import math

import numpy as np
from scipy import special, stats

LIMIT = 50  # results::kExactLimit


def r(x):
    return repr(float(x))


def vec(values):
    return "{" + ", ".join(r(v) for v in values) + "}"


# --- One sample: median, its interval, Tukey's fences. ---------------------------------------------
SINGLE = [
    ("one", [42.0]),
    ("two", [3.0, 1.0]),
    ("five", [5477.61, 3276.9, 2962.6, 5529.5, 4100.2]),
    ("six", [10.2, 9.8, 10.0, 10.1, 9.9, 10.4]),
    ("ten_one_slow_outlier", [100.1, 99.7, 100.4, 100.0, 99.9, 100.2, 131.5, 100.3, 99.8, 100.05]),
    ("twenty_with_ties", [7, 5, 8, 6, 30, 7, 9, 5, 6, 10, 7, 8, 11, 6, 12, 7, 8, 9, 14, 10]),
    ("seven_both_fences", [54, 1, 50, 200, 52, 51, 53]),
    ("all_equal", [7.0] * 6),
    ("two_thousand", None),
]


def median_interval(values):
    x = np.sort(np.asarray(values, dtype=float))
    n = len(x)
    k = 1
    while k + 1 <= (n + 1) // 2 and 1 - 2 * stats.binom.cdf(k, n, 0.5) >= 0.95:
        k += 1
    coverage = max(0.0, 1 - 2 * stats.binom.cdf(k - 1, n, 0.5))
    return x[k - 1], x[n - k], k, n + 1 - k, coverage, coverage >= 0.95


def tukey(values):
    q1, q3 = np.percentile(values, [25, 75], method="linear")
    low, high = q1 - 1.5 * (q3 - q1), q3 + 1.5 * (q3 - q1)
    return q1, q3, [i for i, v in enumerate(values) if v < low or v > high]


def generated(side, count):
    """Many runs without ties, as the test's Generated(side, count) makes them."""
    if side == 0:
        return [1000 + (i * 7919) % 10007 / 10 + 0.25 for i in range(count)]
    return [1003 + (i * 7901) % 10009 / 10 + 0.5 for i in range(count)]


print("// name, values, median, low, high, lowRank, highRank, coverage, reached, q1, q3, outlier indexes")
for name, values in SINGLE:
    text = vec(values) if values is not None else "Generated(0, 2000)"
    values = values if values is not None else generated(0, 2000)
    low, high, lr, hr, cov, reached = median_interval(values)
    q1, q3, idx = tukey(values)
    print(f'{{"{name}", {text}, {r(np.median(values))}, {r(low)}, {r(high)}, {lr}, {hr}, '
          f'{r(cov)}, {str(reached).lower()}, {r(q1)}, {r(q3)}, {{{", ".join(map(str, idx))}}}}},')


# --- Two samples: U test, ratio, verdict. -------------------------------------------------------------
def spread(start, step, count):
    return [start + step * i for i in range(count)]


BASE5 = [100.1, 99.7, 100.4, 100.0, 99.9]
LARGE_A = [1000 + (i * 37) % 61 + 0.25 for i in range(60)]
LARGE_B = [1003 + (i * 41) % 67 + 0.5 for i in range(60)]
PAIRS = [
    ("equal_samples", BASE5, BASE5),
    ("faster_by_20_percent", BASE5, [v * 1.2 for v in BASE5]),
    ("slower_by_20_percent", BASE5, [v * 0.8 for v in BASE5]),
    ("overlapping_five", BASE5, [100.3, 99.6, 100.6, 99.95, 100.2]),
    ("six_against_nine", [51.2, 49.8, 50.5, 52.1, 48.7, 50.9],
     [53.3, 52.4, 51.7, 54.0, 50.2, 53.8, 52.9, 55.1, 49.9]),
    ("ties", [10, 11, 11, 12, 13, 13, 13, 14], [12, 13, 14, 14, 15, 15, 16, 17]),
    ("one_percent_apart", spread(100.0, 0.01, 10), [v * 1.01 for v in spread(100.0, 0.01, 10)]),
    ("four_each_apart", [20.0, 20.5, 21.0, 21.5], [25.0, 25.5, 26.0, 26.5]),
    ("three_each_apart", [20.0, 20.5, 21.0], [25.0, 25.5, 26.0]),
    ("one_each", [100.0], [120.0]),
    ("sixty_each", LARGE_A, LARGE_B),
    ("two_thousand_each", generated(0, 2000), generated(1, 2000)),
]


def has_ties(a, b):
    pooled = list(a) + list(b)
    return len(set(pooled)) != len(pooled)


def u_cdf_by_counting(m, n):
    """P(U <= k) for k = 0..m*n, over every order of m + n distinct values."""
    counts = [0] * (m * n + 1)
    for first in itertools.combinations(range(m + n), m):  # ranks 0.. taken by the first sample
        u = sum(rank - i for i, rank in enumerate(first))  # values of the second below each
        counts[u] += 1
    total = math.comb(m + n, m)
    return np.cumsum(counts) / total


def ratio_interval(a, b):
    m, n = len(a), len(b)
    d = np.sort([math.log(y) - math.log(x) for x in a for y in b])
    if m <= LIMIT and n <= LIMIT:
        cdf = u_cdf_by_counting(m, n)
        c = 0
        while c < len(cdf) and cdf[c] <= 0.025 + 1e-12:
            c += 1
        tail = cdf[max(c, 1) - 1]
    else:
        mean, sigma = m * n / 2, math.sqrt(m * n * (m + n + 1) / 12)
        c = max(0, math.floor(mean + 0.5 - stats.norm.ppf(0.975) * sigma))
        tail = stats.norm.cdf((max(c, 1) - 0.5 - mean) / sigma)
    reached = c >= 1
    c = max(c, 1)
    return math.exp(d[c - 1]), math.exp(d[m * n - c]), 1 - 2 * tail, reached


def verdict(a, b, p, ratio, noise=2.0):
    if 2 / special.comb(len(a) + len(b), len(a), exact=True) >= 0.05:
        return "NotEnoughRuns"
    if p >= 0.05:
        return "NoSignificantChange"
    if ratio >= 1 + noise / 100:
        return "Faster"
    if ratio <= 1 - noise / 100:
        return "Slower"
    return "WithinNoise"


print()
print("// name, base, other, u, p, exact, ratio, low, high, coverage, reached, verdict")
for name, a, b in PAIRS:
    exact = not has_ties(a, b) and len(a) <= LIMIT and len(b) <= LIMIT
    test = stats.mannwhitneyu(a, b, alternative="two-sided", use_continuity=True,
                              method="exact" if exact else "asymptotic")
    ratio = float(np.median(b) / np.median(a))
    low, high, cov, reached = ratio_interval(a, b)
    texts = {"sixty_each": ("Large(0)", "Large(1)"),
             "two_thousand_each": ("Generated(0, 2000)", "Generated(1, 2000)")}
    a_text, b_text = texts.get(name, (vec(a), vec(b)))
    print(f'{{"{name}", {a_text}, {b_text}, {r(test.statistic)}, {r(test.pvalue)}, {str(exact).lower()}, '
          f'{r(ratio)}, {r(low)}, {r(high)}, {r(cov)}, {str(reached).lower()}, '
          f'Verdict::{verdict(a, b, test.pvalue, ratio)}}},')

print()
print("// m, n, smallest two-sided p-value 2 / C(m + n, m)")
for m, n in [(0, 10), (1, 1), (3, 3), (3, 4), (3, 5), (4, 4), (2, 7), (2, 8), (1, 39), (1, 40), (5, 5)]:
    smallest = 1.0 if m == 0 or n == 0 else min(1.0, 2 / special.comb(m + n, m, exact=True))
    print(f"{{{m}, {n}, {r(smallest)}}},")
