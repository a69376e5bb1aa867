// Whole runs of the timed 2D tests on the thread-less device: every frame they hand to GXEndDraw is
// captured through the front-end seam, the message boxes are answered, and the virtual clock moves
// 10 ms per finished frame, so the scores come out exact. The schedules' frames must match the golden
// hashes; the snapshot frames around them (which hold the window system's drawing) are only counted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/golden_frames.h"
#include "bench/results.h"
#include "bench/schedules.h"
#include "bench/tests2d.h"
#include "gfx/snapshot.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"

namespace {

struct Capture {
  std::vector<handheld::Screen> frames;
  std::vector<std::u16string> boxTexts;
  std::vector<std::u16string> boxCaptions;
  uint32_t msPerFrame = 10;
};

class RunTest : public ::testing::Test {
 protected:
  void Start(const char* profile) {
    MakeFreshDevice(profile);
    handheld::FrontEndSeam seam;
    seam.context = &capture;
    seam.frameDrawn = [](void* context, const handheld::FrameView& frame) {
      auto* c = static_cast<Capture*>(context);
      c->frames.push_back(ScreenOf(frame));
      handheld::AdvanceVirtualClockForTests(c->msPerFrame);
    };
    seam.answerBox = [](void* context, const std::u16string& text, const std::u16string& caption, uint32_t) {
      auto* c = static_cast<Capture*>(context);
      c->boxTexts.push_back(text);
      c->boxCaptions.push_back(caption);
      return handheld::BoxAnswer::Ok;
    };
    handheld::SetSeamForTests(seam);
  }
  // Hashes of frames [first, first + count).
  std::vector<uint64_t> Hashes(size_t first, size_t count) const {
    std::vector<uint64_t> hashes;
    for (size_t i = first; i < first + count && i < capture.frames.size(); ++i) hashes.push_back(HashRows(capture.frames[i]));
    return hashes;
  }
  Capture capture;
};

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

TEST_F(RunTest, DisplayTestDrawsItsScheduleAndScoresIt) {
  Start("portrait565");
  RunDisplayTest(nullptr);
  ASSERT_EQ(capture.boxTexts.size(), 1u);
  EXPECT_EQ(capture.boxTexts[0], Wide("This test will try to achieve the highest possible framerate on your machine"));
  EXPECT_EQ(capture.boxCaptions[0], Wide("Info"));
  ASSERT_EQ(capture.frames.size(), kDisplayFrames + 2);  // snapshot saved, 367 frames, snapshot restored
  ExpectGoldenHashes("display_frames", Hashes(1, kDisplayFrames));
  EXPECT_STREQ(ResultTable[SlotDisplay], "100.00 fps");  // 367 frames x 10 ms
  // The record beside the text: under the virtual clock the precise time is the virtual time.
  const TimedStretch& stretch = ResultRecords[SlotDisplay].stretch;
  EXPECT_EQ(stretch.work, 367.0);
  EXPECT_EQ(stretch.unit, TickUnit::Second);
  EXPECT_EQ(stretch.elapsedTicks, 3670u);
  EXPECT_EQ(stretch.elapsedNs, 3670000000u);
  EXPECT_DOUBLE_EQ(PreciseRate(stretch), 100.0);
  EXPECT_EQ(capture.frames.back(), capture.frames.front()) << "the screen is given back";
}

TEST_F(RunTest, IntegerTestDrawsItsScheduleAndScoresThreeHundredNinety) {
  Start("portrait565");
  RunIntegerTest(nullptr);
  ASSERT_EQ(capture.boxTexts.size(), 1u);
  EXPECT_EQ(capture.boxTexts[0],
            Wide("This next Benchmark Tests This machine's performance when using GAPI and standard integer math"));
  ASSERT_EQ(capture.frames.size(), kIntegerFrames + 2);
  ExpectGoldenHashes("integer_frames", Hashes(1, kIntegerFrames));
  EXPECT_STREQ(ResultTable[SlotInteger], "102.63 fps");  // 390 / 3.8 s
}

TEST_F(RunTest, FloatTestsShowTheNoticeThenDrawTenFrames) {
  Start("portrait565");
  RunFloatTests(nullptr);
  EXPECT_TRUE(capture.boxTexts.empty());
  ASSERT_EQ(capture.frames.size(), 1 + 1 + kFloatFrames + 1);  // save, notice, frames, restore
  const handheld::Screen& saved = capture.frames[0];
  const handheld::Screen& notice = capture.frames[1];
  // The eight blanks draw nothing; the 'W' starts 64 pixels right of x 20, in red.
  for (int y = 90; y < 97; ++y)
    for (int x = 20; x < 84; ++x) ASSERT_EQ(notice[y * 240 + x], saved[y * 240 + x]) << x << "," << y;
  EXPECT_EQ(notice[90 * 240 + 84], 0xF800);
  ExpectGoldenHashes("float_frames", Hashes(2, kFloatFrames));
  EXPECT_STREQ(ResultTable[SlotRealFloat], ">10000.0");  // no frame, so no virtual time, in the loop
  EXPECT_STREQ(ResultTable[SlotFloat], "100.000 fps");   // 10 frames x 10 ms
  EXPECT_EQ(ResultRecords[SlotRealFloat].stretch.elapsedNs, 0u);
  EXPECT_DOUBLE_EQ(PreciseRate(ResultRecords[SlotRealFloat].stretch), 10000.0);  // the bound, not inf
  EXPECT_EQ(ResultRecords[SlotFloat].stretch.elapsedNs, 100000000u);
  // Real Float is timed first: the front end lists a test's stretches in this order.
  EXPECT_LT(ResultRecords[SlotRealFloat].sequence, ResultRecords[SlotFloat].sequence);
}

TEST_F(RunTest, NoSnapshotOnADisplayWithNegativeYPitch) {
  Start("inverted565");
  RunDisplayTest(nullptr);
  ASSERT_EQ(capture.frames.size(), kDisplayFrames);
  ExpectGoldenHashes("display_frames", Hashes(0, kDisplayFrames));  // same pictures in screen terms
}

TEST_F(RunTest, ZeroElapsedTimeShowsTheBound) {
  Start("portrait565");
  capture.msPerFrame = 0;
  RunDisplayTest(nullptr);
  RunIntegerTest(nullptr);
  EXPECT_STREQ(ResultTable[SlotDisplay], ">367000.00 fps");
  EXPECT_STREQ(ResultTable[SlotInteger], ">390000.00 fps");
}

TEST_F(RunTest, ASecondRunReplacesTheScoreAndRestoresTheFirstSnapshot) {
  Start("portrait565");
  RunDisplayTest(nullptr);
  const handheld::Screen first = capture.frames.front();
  capture.frames.clear();
  capture.msPerFrame = 20;
  RunDisplayTest(nullptr);
  EXPECT_STREQ(ResultTable[SlotDisplay], "50.00 fps");
  ASSERT_FALSE(capture.frames.empty());
  EXPECT_EQ(capture.frames.back(), first);
}

}  // namespace
