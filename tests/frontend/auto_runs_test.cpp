// --runs auto's stopping rule: a score is within the target when both ends of its median's interval
// lie within ±target % of the median, and the runs stop at the cap, never before 5 runs, then once
// every score is within the target or the time is spent.
#include "frontend/core/auto_runs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frontend/core/bench_request.h"

namespace {

using batch::AutoRunsReport;

TEST(AutoRuns, AScoreIsWithinTheTargetWhenBothEndsOfItsIntervalAre) {
  const double nan = std::nan("");
  struct Case {
    std::vector<double> values;
    double target;
    bool within;
  };
  // With 5 values the interval is min..max; with 10 it is the 2nd to the 9th smallest.
  const Case cases[] = {
      {{100, 100, 100, 100, 100}, 1, true},       // every run alike (the virtual clock): zero width
      {{99, 100, 100, 100, 101}, 1, true},        // each end exactly 1 % away
      {{98.9, 100, 100, 100, 101}, 1, false},     // the low end 1.1 % away
      {{99, 100, 100, 100, 101.1}, 1, false},     // the high end 1.1 % away, though the full width is 2.1 %
      {{98.5, 100, 100, 100, 100.4}, 1, false},   // full width 1.9 % but lopsided: the low end is past 1 %
      {{99.6, 99.8, 100, 100.2, 100.4}, 0.5, true},
      {{90, 99.5, 99.6, 99.8, 100, 100, 100.2, 100.4, 100.5, 120}, 1, true},  // outliers past the 2nd and 9th
      {{90, 98, 99.6, 99.8, 100, 100, 100.2, 100.4, 100.5, 120}, 1, false},  // the 2nd smallest 2 % away
      {{}, 1, false},
      {{100, nan, 100, 100, 100}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values) + " target " + std::to_string(c.target));
    EXPECT_EQ(batch::WithinTarget(c.values, c.target), c.within);
  }
}

TEST(AutoRuns, TheTallySplitsTheScoresThatHaveWallTimeValuesInTheScoreTablesOrder) {
  batch::BenchReport report;
  report.precise[SlotInteger] = {100, 100, 100, 100, 100};
  report.precise[SlotDisplay] = {90, 100, 100, 100, 110};
  report.precise[SlotFloat] = {50, 50, 50, 50, 50};
  report.cpu[SlotFlicker] = {1, 2, 3, 4, 5};  // CPU-time values alone decide nothing
  AutoRunsReport tally;
  batch::TallyTarget(report, 1, &tally);
  EXPECT_EQ(tally.reached, (std::vector<std::string>{"float", "integer"}));
  EXPECT_EQ(tally.missed, (std::vector<std::string>{"display"}));
}

TEST(AutoRuns, TheRunsStopAtTheCapNeverBeforeFiveThenOnTheTargetOrTheTime) {
  AutoRunsReport reached, missed;
  reached.reached = {"display"};
  missed.missed = {"display"};
  struct Case {
    int runs;
    const AutoRunsReport* tally;
    double elapsed;
    const char* stop;
  };
  const Case cases[] = {
      {1, &reached, 0, ""},          {4, &reached, 1000, ""},       {5, &reached, 0, "target"},
      {5, &missed, 59.9, ""},        {5, &missed, 60, "max_time"},  {6, &missed, 600, "max_time"},
      {5, &reached, 600, "target"},  {frontend::kMaxRuns, &missed, 0, "runs_cap"},
      {frontend::kMaxRuns, &reached, 0, "runs_cap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.runs) + " runs, " + std::to_string(c.elapsed) + " s");
    EXPECT_EQ(batch::AutoStopReason(c.runs, *c.tally, c.elapsed, 60), c.stop);
  }
}

}  // namespace
