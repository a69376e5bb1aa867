// --runs auto: when an automatic number of runs stops, and which scores reached the target.
//
// A score is sure enough when the 95 % interval of its median (results::MedianConfidence) lies within
// ±target % of the median: each end at most target % away, so the interval is at most 2·target % wide.
// Only the wall-time (precise) scores decide, as the table shows them; the CPU-time scores ride along.
// After each measured run the bench stops, in this order of reasons:
// - the runs cap (kMaxRuns measured runs);
// - before kAutoLeastRuns (5) runs, never otherwise;
// - every score with wall-time values within the target: "target";
// - the time limit spent since the first run (warm-ups included) began: "max_time". The limit is
//   looked at between runs only, so the bench can pass it by up to one run.
// With 5 runs the interval is the range of the runs (it holds the median with 93.75 % probability);
// from 6 on it is the 95 % one.
#pragma once
#include <string>
#include <vector>

#include "frontend/report/results_output.h"

namespace batch {

// Whether `values` are sure to ±targetPercent % (false for none, or a non-finite one).
bool WithinTarget(const std::vector<double>& values, double targetPercent);

// The keys (bench/scores.h) of the scores that have wall-time values, split by WithinTarget into
// out->reached and out->missed, in the score table's order.
void TallyTarget(const BenchReport& report, double targetPercent, AutoRunsReport* out);

// Why the runs stop after `runs` measured ones: "" to go on, else "runs_cap", "target" or "max_time".
std::string AutoStopReason(int runs, const AutoRunsReport& tally, double elapsedS, int maxTimeS);

}  // namespace batch
