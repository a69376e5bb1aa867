// How a test's frames were paced in one run: pure functions over the present times of its frames
// (milliseconds since the test's command was delivered, in the order presented).
//
// A frame time is the difference of two successive present times. Over the frame times:
//   median_ms     their median (the mean of the two middle ones for an even count)
//   p99_ms        their 99th percentile, by linear interpolation between order statistics (Hyndman
//                 and Fan's type 7, NumPy's default, as the outliers' quartiles in statistics.h)
//   worst_ms      the longest
//   low_1pct_fps  "1 % low": 1000 / the mean of the slowest 1 % of them, rounded up to whole frames
//                 (at least one: ceil(count / 100)); not known when those frames all took 0 ms
// With fewer than two frames there is no frame time, and none of these is known.
#pragma once
#include <cstddef>
#include <vector>

namespace results {

struct FramePacing {
  size_t frames = 0;  // frames presented
  bool known = false;  // two frames or more: the times below are meaningful
  double medianMs = 0, p99Ms = 0, worstMs = 0;
  bool lowFpsKnown = false;  // known, and the slowest 1 % did not all take 0 ms
  double low1PctFps = 0;
};
FramePacing PacingOf(const std::vector<double>& presentMs);

}  // namespace results
