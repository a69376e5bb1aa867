// Frame pacing from present times, against values worked by hand (the definitions are in
// results/frame_stats.h): median, 99th percentile (type 7), worst and "1 % low" fps.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/results/frame_stats.h"

namespace {

using results::FramePacing;
using results::PacingOf;

// 251 frames: 247 frame times of 16 ms and 3 of 40 ms, in that order.
std::vector<double> MostlySixteen() {
  std::vector<double> at = {0};
  for (int i = 0; i < 250; ++i) at.push_back(at.back() + (i < 247 ? 16 : 40));
  return at;
}

TEST(FramePacing, KnownAnswers) {
  const struct {
    const char* name;
    std::vector<double> at;
    FramePacing want;
  } cases[] = {
      // Frame times 10, 10, 15, 10, 55, sorted 10 10 10 15 55: the 99th percentile is at rank
      // 1 + 4 · 0.99 = 4.96, 15 + 0.96 · 40 = 53.4; the slowest 1 % is ceil(5 / 100) = 1 frame, 55 ms.
      {"six frames", {0, 10, 20, 35, 45, 100}, {6, true, 10, 53.4, 55, true, 1000.0 / 55}},
      // Rank 1 + 249 · 0.99 = 247.51 lies between the last 16 (rank 247) and the first 40: 16 + 0.51 · 24.
      // The slowest 1 % of 250 is ceil(2.5) = 3 frames, all 40 ms: 25 fps.
      {"250 frame times", MostlySixteen(), {251, true, 16, 28.24, 40, true, 25}},
      // An even count: the mean of the two middle frame times.
      {"four frame times", {0, 10, 30, 60, 100}, {5, true, 25, 39.7, 40, true, 25}},
      // Frames presented at the same time (a virtual clock that did not move): no 1 % low.
      {"no time passed", {7, 7, 7}, {3, true, 0, 0, 0, false, 0}},
      {"one frame", {12.5}, {1, false, 0, 0, 0, false, 0}},
      {"no frame", {}, {0, false, 0, 0, 0, false, 0}},
  };
  for (const auto& c : cases) {
    const FramePacing got = PacingOf(c.at);
    EXPECT_EQ(got.frames, c.want.frames) << c.name;
    EXPECT_EQ(got.known, c.want.known) << c.name;
    EXPECT_NEAR(got.medianMs, c.want.medianMs, 1e-9) << c.name;
    EXPECT_NEAR(got.p99Ms, c.want.p99Ms, 1e-9) << c.name;
    EXPECT_NEAR(got.worstMs, c.want.worstMs, 1e-9) << c.name;
    EXPECT_EQ(got.lowFpsKnown, c.want.lowFpsKnown) << c.name;
    EXPECT_NEAR(got.low1PctFps, c.want.low1PctFps, 1e-9) << c.name;
  }
}

}  // namespace
