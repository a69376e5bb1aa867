// When --runs auto stops (see auto_runs.h).
#include "frontend/core/auto_runs.h"

#include <cmath>

#include "frontend/core/bench_request.h"
#include "frontend/results/statistics.h"

namespace batch {

// Judges whether repeated scores are steady enough for an automatic bench to stop. TallyTarget
// sorts the scores with WithinTarget, and AutoStopReason weighs that tally against the run count
// and time. With a median of 200 and a target of 2, each end may lie 4 away: 197 to 203 passes,
// 197 to 205 fails.
bool WithinTarget(const std::vector<double>& values, double targetPercent) {
  const results::MedianInterval interval = results::MedianConfidence(values);
  if (interval.count == 0) return false;
  const double allowed = std::fabs(interval.median) * targetPercent / 100;
  return interval.median - interval.low <= allowed && interval.high - interval.median <= allowed;
}

void TallyTarget(const BenchReport& report, double targetPercent, AutoRunsReport* out) {
  out->reached.clear();
  out->missed.clear();
  for (const ScoreSlotInfo& score : kScoreSlots) {
    const std::vector<double>& values = report.precise[score.slot];
    // A score without values lands in neither list, so it cannot hold up the stop.
    if (values.empty()) continue;
    (WithinTarget(values, targetPercent) ? out->reached : out->missed).push_back(score.key);
  }
}

std::string AutoStopReason(int runs, const AutoRunsReport& tally, double elapsedS, int maxTimeS) {
  if (runs >= frontend::kMaxRuns) return "runs_cap";
  if (runs < frontend::kAutoLeastRuns) return "";
  if (tally.missed.empty()) return "target";
  if (elapsedS >= maxTimeS) return "max_time";
  return "";
}

}  // namespace batch
