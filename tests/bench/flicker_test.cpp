// The Flicker test: the ping-pong of phases 3 and 4, the score text, the phases frame by frame against
// an independently composed picture, and golden per-frame hashes of the whole run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/flicker.h"
#include "bench/golden_frames.h"
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/tests2d.h"
#include "bench/tree.h"
#include "gfx/snapshot.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"
#include "tree_support.h"

namespace {

using FlickerPureTest = PlainDisplayTest;

TEST_F(FlickerPureTest, PingPongClimbsRestsFallsInNineteenFrameCycles) {
  Surface surface{0, nullptr};
  FlickerAnimation animation{};
  StartFlickerAnimation(&animation, &surface);
  EXPECT_EQ(surface.color, 0xF800);  // red 255 for phases 1 and 2
  EXPECT_EQ(TreeParams.branchAngle, 0);
  TreeParams.minBranchLength = 1;

  const int32_t cycle[19] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  int32_t previous = 1;
  for (int frame = 0; frame < 377; ++frame) {
    SCOPED_TRACE(frame);
    StepFlickerPingPong(&animation, &surface);
    ASSERT_EQ(TreeParams.minBranchLength, cycle[frame % 19]);
    // The frame's colour is 231 minus the previous frame's minimum; red + minimum stays 231.
    Surface expected{0, nullptr};
    MakeColor(&expected, static_cast<uint16_t>(231 - previous), 0, 0);
    ASSERT_EQ(surface.color, expected.color);
    ASSERT_EQ(animation.red + TreeParams.minBranchLength, 231);
    ASSERT_GE(animation.red, 221);
    ASSERT_LE(animation.red, 230);
    previous = TreeParams.minBranchLength;
  }
  // What a full run of phases 3 and 4 leaves for phase 5.
  EXPECT_EQ(TreeParams.minBranchLength, 4);
  EXPECT_FALSE(animation.rising);
  EXPECT_EQ(animation.red, 227);
  EXPECT_EQ(surface.color, 0x1000);  // red 226: only its low five bits (2) reach a 5-6-5 pixel
}

TEST_F(FlickerPureTest, RedsOfThePingPongOnA565Display) {
  // Only red's low five bits count: 224 draws the tree in black.
  const uint16_t pixels[] = {0xE800, 0xF000, 0xF800, 0x0000, 0x0800, 0x1000, 0x1800, 0x2000, 0x2800, 0x3000};
  for (int red = 221; red <= 230; ++red) {
    Surface surface{0, nullptr};
    MakeColor(&surface, static_cast<uint16_t>(red), 0, 0);
    EXPECT_EQ(surface.color, pixels[red - 221]) << red;
  }
}

TEST_F(FreshDevice, FlickerScoreCountsWholeSecondsAndTheAnswer) {
  struct Case { uint32_t elapsedMs; bool flickers; const char* text; };
  const Case cases[] = {
      {6999, true, "103.50 fps Flickers"},
      {6999, false, "103.50 fps No Flick"},
      {4000, false, "155.25 fps No Flick"},
      {5999, false, "124.20 fps No Flick"},
      {1000, true, "621.00 fps Flickers"},
      // Under one whole second: the one-second rate as a lower bound, never inf.
      {999, false, ">621.00 fps No Flick"},
      {0, true, ">621.00 fps Flickers"},
      {4294967295u, false, "0.00 fps No Flick"},
  };
  for (const Case& c : cases) {
    StoreFlickerScore(c.elapsedMs, uint64_t{c.elapsedMs} * 1000000, kNoCpuTime, c.flickers);
    EXPECT_STREQ(ResultTable[SlotFlicker], c.text) << c.elapsedMs;
    EXPECT_EQ(ResultRecords[SlotFlicker].stretch.elapsedTicks, c.elapsedMs);
  }
}

// The phases as the frame table states them, computed here without the animation's code.
struct ExpectedFrame {
  int32_t trunk, branchAngle, originX, originY, minimum;
  uint16_t red;
};

ExpectedFrame ExpectedFlickerFrame(int32_t f) {
  const int32_t cycle[19] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  auto pingPong = [&](int32_t j, ExpectedFrame e) {
    e.minimum = cycle[j % 19];
    e.red = static_cast<uint16_t>(231 - (j == 0 ? 1 : cycle[(j - 1) % 19]));
    return e;
  };
  if (f < 61) return {f, 0, -150, -130, 1, 255};
  if (f < 182) { const int32_t k = f - 61; return {60, k, -150 + k, -130 + k, 1, 255}; }
  if (f < 441) { const int32_t k = f - 182; return pingPong(k, {60, 121 - k, -29 + k, -9 + k, 0, 0}); }
  if (f < 559) { const int32_t k = f - 441; return pingPong(259 + k, {60, -138 + k, 230 + k, 250 + k, 0, 0}); }
  const int32_t k = f - 559;
  return {61 - k, -20, 348, 368, 4, 226};
}

// The picture of one frame, composed from the background generator and the tree.
handheld::Screen ComposeFlickerFrame(const ExpectedFrame& e) {
  handheld::Screen screen(handheld::kScreenPixels, 0);
  DrawSquaresPatternAt(e.originX, e.originY, -6, screen.data());
  const TreeParamsRecord saved = TreeParams;
  TreeParams.branchAngle = e.branchAngle;
  TreeParams.minBranchLength = e.minimum;
  Surface pen{0, screen.data()};
  MakeColor(&pen, e.red, 0, 0);
  DrawTree(e.trunk, 90, 120, 220, &pen);
  TreeParams = saved;
  return screen;
}

class FlickerDeviceTest : public FreshDevice {
 protected:
  void SetUp() override {
    FreshDevice::SetUp();
    BuildSinTable();
    BuildCosTable();
  }
};

TEST_F(FlickerDeviceTest, PhasesDrawWhatTheFrameTableSays) {
  Surface surface{};
  InitSurface(&surface);
  TreeParams.minBranchLength = 1;
  FlickerAnimation animation{};
  StartFlickerAnimation(&animation, &surface);
  // Phase boundaries and a few frames inside, ping-pong frames among them.
  const int32_t checked[] = {0, 1, 60, 61, 62, 181, 182, 183, 190, 200, 440, 441, 500, 558, 559, 560, 619, 620};
  size_t next = 0;
  for (int32_t f = 0; f < kFlickerFrames; ++f) {
    ASSERT_TRUE(DrawFlickerFrame(&animation, &surface));
    if (next < std::size(checked) && checked[next] == f) {
      ++next;
      const ExpectedFrame e = ExpectedFlickerFrame(f);
      ASSERT_EQ(TreeParams.branchAngle, e.branchAngle) << "frame " << f;
      ASSERT_EQ(TreeParams.minBranchLength, e.minimum) << "frame " << f;
      ASSERT_EQ(handheld::ScreenForTests(), ComposeFlickerFrame(e)) << "frame " << f;
    }
  }
  EXPECT_FALSE(DrawFlickerFrame(&animation, &surface));
  EXPECT_EQ(animation.frame, kFlickerFrames);
  EXPECT_EQ(animation.originX, 348);
  EXPECT_EQ(animation.originY, 368);
  // The first and last frames are the background alone (trunk 0).
  handheld::Screen background(handheld::kScreenPixels, 0);
  DrawSquaresPatternAt(348, 368, -6, background.data());
  EXPECT_EQ(handheld::ScreenForTests(), background);
}

TEST_F(FlickerDeviceTest, FramesWithoutAFrameBufferStillCount) {
  Surface surface{};
  InitSurface(&surface);
  TreeParams.minBranchLength = 1;
  FlickerAnimation animation{};
  StartFlickerAnimation(&animation, &surface);
  const handheld::Screen before = handheld::ScreenForTests();
  handheld::SetBeginDrawFailsForTests(true);
  int frames = 0;
  while (DrawFlickerFrame(&animation, &surface)) ++frames;
  EXPECT_EQ(frames, kFlickerFrames);
  EXPECT_EQ(handheld::ScreenForTests(), before);
  // The ping-pong ran all the same, so the run leaves what a drawn run leaves.
  EXPECT_EQ(TreeParams.minBranchLength, 4);
  EXPECT_EQ(TreeParams.branchAngle, -20);
}

// The whole test from its menu command's handler, on the main window of the real application: message
// boxes answered through the seam, the clock moved 11 ms per finished frame.
struct FlickerRunRecorder {
  handheld::BoxAnswer answer = handheld::BoxAnswer::No;
  std::vector<std::u16string> texts;
  std::vector<uint32_t> buttons;
  std::vector<uint64_t> frameHashes;
};

handheld::BoxAnswer RecordBox(void* context, const std::u16string& text, const std::u16string& caption, uint32_t buttons) {
  auto* recorder = static_cast<FlickerRunRecorder*>(context);
  EXPECT_EQ(caption, u"Info");
  recorder->texts.push_back(text);
  recorder->buttons.push_back(buttons);
  return buttons == MB_YESNO ? recorder->answer : handheld::BoxAnswer::Ok;
}

void RecordFrame(void* context, const handheld::FrameView& frame) {
  const handheld::Screen screen = ScreenOf(frame);
  static_cast<FlickerRunRecorder*>(context)->frameHashes.push_back(HashRows(screen));
  handheld::AdvanceVirtualClockForTests(11);
}

class FlickerRunTest : public FlickerDeviceTest {
 protected:
  void SetUp() override {
    FlickerDeviceTest::SetUp();
    ASSERT_TRUE(StartInstance(AppInstance(), SW_SHOW));
    window_ = FindWindow(u"Quorvane", u"Quorvane");
    ASSERT_NE(window_, nullptr);
    handheld::RunFor(0);
  }
  void Run(FlickerRunRecorder* recorder) {
    handheld::FrontEndSeam seam;
    seam.context = recorder;
    seam.answerBox = RecordBox;
    seam.frameDrawn = RecordFrame;
    handheld::SetSeamForTests(seam);
    RunFlickerTest(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(FlickerRunTest, WholeRunMatchesTheGoldenFramesAndScores) {
  // Left by an explorer visit: the test sets its own minimum and angle, so nothing changes.
  TreeParams.minBranchLength = 50;
  TreeParams.branchAngle = 77;
  // The tick counter wraps during the run; the unsigned difference still gives the elapsed time.
  handheld::AdvanceVirtualClockForTests(0xFFFFFFFFu - 3000u);
  FlickerRunRecorder recorder;
  recorder.answer = handheld::BoxAnswer::Yes;
  Run(&recorder);

  ASSERT_EQ(recorder.texts.size(), 2u);
  EXPECT_EQ(recorder.buttons[0], MB_OK);
  EXPECT_EQ(recorder.texts[0],
            u"This fractal animation uses a considerable amount of CPU time and accesses the memory constantly. "
            u"Some Pocket PCs may show flickering, this is the Video Quality part of the test. You should report "
            u"any flickering you notice together with the score.");
  EXPECT_EQ(recorder.buttons[1], MB_YESNO);
  EXPECT_EQ(recorder.texts[1], u"Did you notice severe flickering?");
  // 621 frames x 11 ms = 6831 ms: 6 whole seconds.
  EXPECT_STREQ(ResultTable[SlotFlicker], "103.50 fps Flickers");
  EXPECT_EQ(TreeParams.minBranchLength, 4);
  EXPECT_EQ(TreeParams.branchAngle, -20);

  // The snapshot's save and restore bracket the 621 animation frames.
  ASSERT_EQ(recorder.frameHashes.size(), 623u);
  ExpectGoldenHashes("flicker_frames",
                     std::vector<uint64_t>(recorder.frameHashes.begin() + 1, recorder.frameHashes.end() - 1));
}

TEST_F(FlickerRunTest, NoAnswerAndARunUnderOneSecond) {
  FlickerRunRecorder recorder;
  recorder.answer = handheld::BoxAnswer::No;
  handheld::FrontEndSeam seam;
  seam.context = &recorder;
  seam.answerBox = RecordBox;  // no frame hook: the virtual clock stands still
  handheld::SetSeamForTests(seam);
  RunFlickerTest(window_);
  EXPECT_STREQ(ResultTable[SlotFlicker], ">621.00 fps No Flick");
}

}  // namespace
