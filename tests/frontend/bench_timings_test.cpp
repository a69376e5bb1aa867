// What a bench run records beside the scores: each stretch's CPU time and its CPU-time score for the
// tests that compute without waiting (all but 3d), and every frame's present time per test and run.
// Nothing here asserts a speed: only that the figures are there, well formed, and consistent with one
// another (a thread's CPU time cannot exceed the wall time of the stretch it ran in).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/core/bench_run.h"
#include "frontend/core/device_scores.h"
#include "frontend/core/program.h"
#include "support/fresh_device.h"

namespace {

batch::BenchOutcome Bench(const frontend::BenchRequest& request) {
  const frontend::CancelToken never;
  return batch::RunBench(request, QUORVANE_SOURCE_DIR "/device", frontend::RunProgram, never, nullptr, nullptr);
}

// A busy loop in a child process, ended by its pid when the test ends.
class CpuHog {
 public:
  CpuHog() : pid_(fork()) {
    if (pid_ == 0) {
      volatile uint64_t spin = 0;
      for (;;) spin = spin + 1;
    }
  }
  ~CpuHog() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CpuHog(const CpuHog&) = delete;
  CpuHog& operator=(const CpuHog&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

TEST(PresentTimes, AreMillisecondsAfterTheCommandInDrawingOrder) {
  handheld::FrameTimeline timeline;
  timeline.commandNs = 7000000;
  timeline.presentNs = {7000000, 7250000, 9000000, 9000000, 6500000};
  EXPECT_EQ(batch::PresentTimesMs(timeline), (std::vector<double>{0.0, 0.25, 2.0, 2.0, -0.5}));
  timeline.overflow = 1;
  EXPECT_TRUE(batch::PresentTimesMs(timeline).empty()) << "a timeline that lost frames is no record of every frame";
}

// On the virtual clock: one present time per frame the test drew (the frame hashes of the first run
// count them), in order, from the command on, in every measured run; and once the program has loaded
// its model (the first 3D run draws one frame more), the same times in every run.
TEST_F(FreshDevice, ABenchTimesEveryFrameOfEveryTestAndRun) {
  frontend::BenchRequest request;
  request.clock = handheld::ClockKind::Virtual;
  request.runs = 3;
  request.frameHashes = true;
  const batch::BenchOutcome outcome = Bench(request);
  ASSERT_EQ(outcome.status, batch::BenchStatus::Ok) << outcome.error;
  const batch::BenchReport& report = outcome.report;
  ASSERT_EQ(report.frameTimes.size(), 6u);
  for (const std::string& test : report.tests) {
    SCOPED_TRACE(test);
    const std::vector<std::vector<double>>& runs = report.frameTimes.at(test);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size(), report.frameHashes.at(test).size());
    for (const std::vector<double>& times : runs) {
      ASSERT_FALSE(times.empty());
      EXPECT_GE(times.front(), 0.0);
      for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i - 1], times[i]) << "frame " << i;
    }
    EXPECT_EQ(runs[1], runs[2]) << "the virtual clock repeats a run's timeline exactly";
  }
  // The 367 timed frames and the screens that open and close the test; the virtual clock stands still
  // while the Display test computes.
  EXPECT_EQ(report.frameTimes.at("display")[1], std::vector<double>(369, 0.0));
  // The 3D test's 251 timer frames come 1 ms apart, and the tick after them closes the test.
  EXPECT_EQ(report.frameTimes.at("3d")[1].back(), 252.0);
}

// On the real clock every stretch has its CPU time, and every score but the 3D test's frame rate its
// CPU-time value, one per measured run, finite and positive.
TEST_F(FreshDevice, ABenchGivesEveryScoreButThe3DFrameRateACpuTimeValue) {
  frontend::BenchRequest request;
  request.runs = 2;
  request.tests = {"display", "float", "integer", "flicker", "3d"};
  const batch::BenchOutcome outcome = Bench(request);
  ASSERT_EQ(outcome.status, batch::BenchStatus::Ok) << outcome.error;
  const batch::BenchReport& report = outcome.report;
  for (const ScoreSlotInfo& score : kScoreSlots) {
    SCOPED_TRACE(score.key);
    EXPECT_EQ(report.precise[score.slot].size(), 2u);
    if (score.slot == Slot3D) {
      EXPECT_TRUE(report.cpu[score.slot].empty());
      continue;
    }
    ASSERT_EQ(report.cpu[score.slot].size(), 2u);
    for (const double value : report.cpu[score.slot]) {
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_GT(value, 0.0);
    }
  }
  for (const auto& [test, runs] : report.timings) {
    SCOPED_TRACE(test);
    for (const std::vector<batch::Stretch>& stretches : runs) {
      ASSERT_FALSE(stretches.empty());
      for (const batch::Stretch& stretch : stretches) {
        ASSERT_TRUE(stretch.cpuMs.has_value());
        // Read inside the wall-clock readings: some work, never more than the wall time around it.
        EXPECT_GT(*stretch.cpuMs, 0.0);
        EXPECT_LE(*stretch.cpuMs, stretch.preciseMs * 1.01 + 0.01);
      }
    }
  }
}

// Beside a busy process the wall time of a stretch takes whatever the hog takes from the handheld's
// thread, its CPU time does not: the CPU-time score is reported, and it is never lower than the
// wall-time one by more than noise (a thread's CPU time cannot exceed the wall time around it).
TEST_F(FreshDevice, TheCpuTimeScoreBesideACpuHogIsNeverBelowTheWallTimeOne) {
  const CpuHog hog;
  ASSERT_TRUE(hog.Started());
  frontend::BenchRequest request;
  request.runs = 3;
  request.tests = {"display"};
  const batch::BenchOutcome outcome = Bench(request);
  ASSERT_EQ(outcome.status, batch::BenchStatus::Ok) << outcome.error;
  const std::vector<double>& wall = outcome.report.precise[SlotDisplay];
  const std::vector<double>& cpu = outcome.report.cpu[SlotDisplay];
  ASSERT_EQ(wall.size(), 3u);
  ASSERT_EQ(cpu.size(), 3u);
  for (size_t run = 0; run < cpu.size(); ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(std::isfinite(cpu[run]));
    EXPECT_GT(cpu[run], 0.0);
    EXPECT_GE(cpu[run], 0.9 * wall[run]);
  }
}

}  // namespace
