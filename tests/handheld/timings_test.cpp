// What the handheld measures beside the scores: the CPU time of the calling thread (ThreadCpuNs) and
// the frame timeline (every GXEndDraw's device time, taken and emptied by the front end).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "platform/services.h"
#include "support/fresh_device.h"

namespace {

// The clock is the thread's own: another thread's work does not show in it, only its own.
TEST(ThreadCpuTime, CountsTheCallingThreadOnly) {
  const uint64_t before = ThreadCpuNs();
  ASSERT_NE(before, kNoCpuTime) << "Linux has a CPU clock per thread";
  uint64_t spun = 0;
  // The spinner works until its own clock shows 50 ms; this thread sleeps in join meanwhile.
  std::thread spinner([&spun] {
    const uint64_t start = ThreadCpuNs();
    volatile uint64_t sink = 0;
    while (ThreadCpuNs() - start < 50000000) sink = sink + 1;
    spun = ThreadCpuNs() - start;
  });
  spinner.join();
  const uint64_t after = ThreadCpuNs();
  ASSERT_NE(after, kNoCpuTime);
  EXPECT_GE(after, before);
  EXPECT_GE(spun, 50000000u);
  EXPECT_LT(after - before, spun) << "the spinner's work counted on the thread that waited for it";
}

TEST_F(FreshDevice, EveryEndDrawIsTimedOnTheDeviceClockUntilTaken) {
  GXEndDraw();
  handheld::AdvanceVirtualClockForTests(5);
  GXEndDraw();
  GXEndDraw();
  handheld::AdvanceVirtualClockForTests(1);
  GXEndDraw();
  const handheld::FrameTimeline first = handheld::TakeFrameTimeline();
  EXPECT_EQ(first.presentNs, (std::vector<uint64_t>{0, 5000000, 5000000, 6000000}));
  EXPECT_EQ(first.overflow, 0u);
  EXPECT_EQ(first.commandNs, 0u) << "no command was delivered";
  // Taking empties it: the next take holds only what was drawn since.
  EXPECT_TRUE(handheld::TakeFrameTimeline().presentNs.empty());
  handheld::AdvanceVirtualClockForTests(2);
  GXEndDraw();
  EXPECT_EQ(handheld::TakeFrameTimeline().presentNs, std::vector<uint64_t>{8000000});
}

// A timeline nobody takes (a person in the window) stops growing at its bound and counts the rest.
TEST_F(FreshDevice, AFullFrameTimelineCountsTheFramesItCannotKeep) {
  for (size_t i = 0; i < handheld::kFrameTimelineCapacity + 3; ++i) GXEndDraw();
  const handheld::FrameTimeline full = handheld::TakeFrameTimeline();
  EXPECT_EQ(full.presentNs.size(), handheld::kFrameTimelineCapacity);
  EXPECT_EQ(full.overflow, 3u);
  GXEndDraw();
  const handheld::FrameTimeline next = handheld::TakeFrameTimeline();
  EXPECT_EQ(next.presentNs.size(), 1u);
  EXPECT_EQ(next.overflow, 0u);
}

}  // namespace
