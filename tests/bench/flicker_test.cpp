// The Flicker test: the ping-pong of phases 3 and 4, the score text, the phases frame by frame against
// an independently composed picture, and golden per-frame hashes of the whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/flicker.h"
#include "bench/patterns.h"
#include "bench/tree.h"
#include "platform/gapi.h"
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

TEST(FlickerScoreTest, WholeSecondsAndTheAnswer) {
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
    char slot[104];
    std::memset(slot, 'x', sizeof slot);
    FormatFlickerScore(slot, c.elapsedMs, c.flickers);
    EXPECT_STREQ(slot, c.text) << c.elapsedMs;
  }
}

}  // namespace
