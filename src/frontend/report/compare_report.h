// How different two results files are, score by score (`quorvane compare`, the HTML report's
// verdicts and `bench --baseline`): the ratio of medians, the second over the first, with its 95 %
// interval, and the verdict of results::Compare (Mann-Whitney U at 5 %, then the noise threshold).
// With fewer runs than the U test needs there is no verdict, and the text says so.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bench/scores.h"
#include "frontend/report/results_file.h"
#include "frontend/results/statistics.h"

namespace batch {

struct ScoreComparison {
  size_t runsA = 0, runsB = 0;  // values each file holds (0: the score is missing there)
  double medianA = 0, medianB = 0;
  results::Comparison comparison;  // meaningful only with runs on both sides
};

struct FileComparison {
  bool precise = true;  // precise values on both sides (else tick-based, an older file)
  double noisePercent = results::kDefaultNoisePercent;
  std::array<ScoreComparison, kResultSlots> scores;  // by slot
  std::vector<FactDifference> differences;
  bool anySlower = false;  // a significant slowdown beyond the noise
};

// The fewest runs on each side (with as many on the other) that the U test can turn into a verdict: 4.
size_t RunsForAVerdict();

// `b` against `a`.
FileComparison CompareFiles(const ResultsFile& a, const ResultsFile& b, double noisePercent);

// One score's outcome in words: "faster", "no significant change (p = 0.31)", "not enough runs (3
// and 3; the U test needs 4 on each side)", "missing in B.json", ...
std::string VerdictWords(const ScoreComparison& score, const std::string& nameA, const std::string& nameB);
// "0.80 [0.78, 0.82]", or "" without values on both sides.
std::string RatioWords(const ScoreComparison& score);

// The text `quorvane compare` prints: a heading that states the rule, one line per score in the
// summary screen's order, then one line per context fact that differs.
std::string CompareText(const ResultsFile& a, const ResultsFile& b, const FileComparison& comparison);

}  // namespace batch
