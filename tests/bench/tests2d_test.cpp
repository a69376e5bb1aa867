// The timed 2D tests' pieces: their frame schedules' exact arguments, the Real Float loop, and the
// summary's 118 frames (whole runs of the tests: runs_test.cpp; the score formulas: scores_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/golden_frames.h"
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/schedules.h"
#include "bench/tests2d.h"
#include "gfx/font.h"
#include "gfx/snapshot.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "handheld/display.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"

namespace {

// Checks the pieces from the bottom up: single schedule entries against expected arguments, the
// pass count of the float loop, then the summary's lines and frames. The comparison below is what
// the schedule cases rest on, and it takes in all three fields of a frame. The result table is
// global state that several tests overwrite, so the summary fixture fills it with known texts
// before forming its lines. Summary pictures are compared both with screens composed independently
// at explicit positions and with golden hashes.
bool operator==(const PatternFrame& a, const PatternFrame& b) {
  return a.originX == b.originX && a.originY == b.originY && a.shift == b.shift;
}

TEST(Schedules, RunsStartAndEndWhereTheTablesSay) {
  // The cases sit at both ends of the runs, where a miscounted run shows up. Display frames 32 to
  // 132, for example, move originX from 0 to 600, which is 100 steps of 6; frame 133 then starts
  // the next run at 606. A plain pointer lets schedules of different lengths share one case type.
  struct Case { const PatternFrame* schedule; size_t index; PatternFrame expected; };
  const Case cases[] = {
      // Display: the run boundaries.
      {kDisplaySchedule.data(), 0, {0, 0, 0}},       {kDisplaySchedule.data(), 15, {0, 0, 15}},
      {kDisplaySchedule.data(), 16, {0, 0, 15}},     {kDisplaySchedule.data(), 31, {0, 0, 0}},
      {kDisplaySchedule.data(), 32, {0, 0, 0}},      {kDisplaySchedule.data(), 132, {600, 0, 0}},
      {kDisplaySchedule.data(), 133, {606, 0, 0}},   {kDisplaySchedule.data(), 233, {606, 600, 0}},
      {kDisplaySchedule.data(), 234, {606, 0, 0}},   {kDisplaySchedule.data(), 244, {606, 0, 10}},
      {kDisplaySchedule.data(), 245, {600, 600, 11}}, {kDisplaySchedule.data(), 344, {6, 6, 11}},
      {kDisplaySchedule.data(), 345, {0, 0, 11}},    {kDisplaySchedule.data(), 349, {0, 0, 15}},
      {kDisplaySchedule.data(), 350, {0, 0, 15}},    {kDisplaySchedule.data(), 366, {0, 0, -1}},
      // Integer.
      {kIntegerSchedule.data(), 0, {0, 0, -10}},      {kIntegerSchedule.data(), 20, {0, 0, 10}},
      {kIntegerSchedule.data(), 21, {0, 0, 11}},      {kIntegerSchedule.data(), 32, {0, 0, 0}},
      {kIntegerSchedule.data(), 33, {0, 0, 0}},       {kIntegerSchedule.data(), 133, {600, 600, 0}},
      {kIntegerSchedule.data(), 134, {606, 606, 0}},  {kIntegerSchedule.data(), 136, {606, 606, 2}},
      {kIntegerSchedule.data(), 137, {606, 606, 3}},  {kIntegerSchedule.data(), 254, {606, -96, 3}},
      {kIntegerSchedule.data(), 255, {606, -102, 3}}, {kIntegerSchedule.data(), 261, {606, -102, -3}},
      {kIntegerSchedule.data(), 262, {606, -102, -4}}, {kIntegerSchedule.data(), 379, {-96, -102, -4}},
      // Float.
      {kFloatSchedule.data(), 0, {0, 0, 0}},          {kFloatSchedule.data(), 9, {0, 0, 9}},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.schedule[c.index] == c.expected) << "frame index " << c.index;
}

// The table as the program starts with it, copied before any test ran.
const std::vector<std::string> kTextsAtStart(std::begin(ResultTable), std::end(ResultTable));

TEST(ResultTableTexts, StartAndResetAsNotYet) {
  for (const std::string& text : kTextsAtStart) EXPECT_EQ(text, "N/A yet");
  // One slot is changed first, so the reset has something to undo and cannot pass by doing
  // nothing.
  std::strcpy(ResultTable[SlotFloat], "1.000 fps");
  ResetResultTable();
  for (const auto& slot : ResultTable) EXPECT_STREQ(slot, "N/A yet");
}

TEST(RealFloatLoop, MakesTheStatedNumberOfPasses) {
  // The loop makes 100 passes per unit of its argument: 2500.0 gives 250000. The exact comparison
  // would catch a single pass gained or lost to rounding.
  EXPECT_EQ(RunRealFloatLoop(2500.0), 250000u);
  EXPECT_EQ(RunRealFloatLoop(5000.0), 500000u);
  EXPECT_EQ(RunRealFloatLoop(-1.0), 1u);  // the body runs at least once
}

// The summary with a fixed set of seven texts.
class SummaryTest : public FreshDevice {
 protected:
  void SetUp() override {
    FreshDevice::SetUp();
    const char* texts[kResultSlots] = {"91.75 fps", "2.000 fps", "97.50 fps", "61.20 fps No Flick",
                                       "24.5 fps",  "713.0",     "5.0"};
    for (int i = 0; i < kResultSlots; ++i) std::strcpy(ResultTable[i], texts[i]);
    InitSurface(&surface);
    // The lines are formed after the table is filled, because they hold copies of its texts.
    FormSummaryLines(lines);
  }
  // The band alone, and the texts drawn at explicit positions over it, each on a screen of its own.
  handheld::Screen BandWith(const std::vector<std::pair<std::string, std::pair<int, int>>>& texts) {
    // This replaces the current device, and the reference picture stays on the new one. A test
    // that goes on to draw frames of its own has to make another device first.
    handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Virtual);
    Surface s;
    InitSurface(&s);
    uint16_t* pixels = LockSurface(&s);
    DrawRingBand(-120, -160, -10, pixels, 0);
    // Colour goes by place in the list, so callers pass the title first and the footnote last. An
    // empty list skips the loop and leaves the band alone.
    for (size_t i = 0; i < texts.size(); ++i) {
      // Title cyan, the seven lines white, the footnote yellow.
      if (i == 0) MakeColor(&s, 0, 255, 255);
      else if (i == texts.size() - 1) MakeColor(&s, 255, 255, 0);
      else MakeColor(&s, 255, 255, 255);
      DrawString(&s, texts[i].first.c_str(), texts[i].second.first, texts[i].second.second);
    }
    // The surface is unlocked before the screen is read, so the copy is of a finished frame.
    UnlockSurface(&s);
    return handheld::ScreenForTests();
  }
  Surface surface{};
  char lines[kSummaryLines][kTextSlotSize];
};

TEST_F(SummaryTest, LinesAreFormedFromTheirSlots) {
  EXPECT_STREQ(lines[0], "Integer test: 97.50 fps");
  EXPECT_STREQ(lines[1], "Float test: 2.000 fps");
  EXPECT_STREQ(lines[2], "Display test: 91.75 fps");
  EXPECT_STREQ(lines[3], "Flicker: 61.20 fps No Flick");
  EXPECT_STREQ(lines[4], "3D test: 24.5 fps");
  EXPECT_STREQ(lines[5], "Mem. and CPU score: 713.0");
  EXPECT_STREQ(lines[6], "Real Float test: 5.0");
  // Resetting the table does not alter lines already formed; the new text shows only once they are
  // formed again.
  ResetResultTable();
  FormSummaryLines(lines);
  EXPECT_STREQ(lines[5], "Mem. and CPU score: N/A yet");
}

TEST_F(SummaryTest, FirstFrameShowsOnlyTheBandAndTheLastHasEveryTextInPlace) {
  const handheld::Screen bandOnly = BandWith({});
  const handheld::Screen last = BandWith({{"Quorvane Result Summary", {4, 50}},
                                          {lines[0], {21, 90}},
                                          {lines[1], {28, 115}},
                                          {lines[2], {21, 140}},
                                          {lines[3], {15, 165}},
                                          {lines[4], {51, 190}},
                                          {lines[5], {15, 215}},
                                          {lines[6], {26, 240}},
                                          {"Higher value is better", {28, 280}}});
  // Starts from a fresh screen, since the one BandWith left already shows every text and would not
  // show what frame 0 draws by itself.
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Virtual);
  DrawSummaryFrame(&surface, lines, 0);
  EXPECT_EQ(handheld::ScreenForTests(), bandOnly);  // every text still wholly left of column 0
  // The frames between are skipped on purpose: the last picture has to come out right from its
  // index alone, without the earlier frames having been drawn.
  DrawSummaryFrame(&surface, lines, kSummaryFrames - 1);
  EXPECT_EQ(handheld::ScreenForTests(), last);
}

TEST_F(SummaryTest, FramesMatchTheGoldenHashesAndNeverTouchTheBars) {
  const handheld::Screen before = handheld::ScreenForTests();
  std::vector<uint64_t> hashes;
  for (int32_t k = 0; k < kSummaryFrames; ++k) {
    DrawSummaryFrame(&surface, lines, k);
    const handheld::Screen screen = handheld::ScreenForTests();
    // Row bounds are inclusive: 26 to 293 is the 268-row band, and the bars are rows 0 to 25 and
    // 294 to 319, together the full 320 rows. Only the band goes into the golden hashes; the bars
    // are compared with the screen as it was before the first frame.
    hashes.push_back(HashRows(screen, 26, 293));
    ASSERT_EQ(HashRows(screen, 0, 25), HashRows(before, 0, 25)) << "frame " << k;
    ASSERT_EQ(HashRows(screen, 294, 319), HashRows(before, 294, 319)) << "frame " << k;
  }
  ExpectGoldenHashes("summary_frames", hashes);

  // The whole screen does the same: 118 frames, the last one left standing, the bars as they were.
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Virtual);
  const uint64_t framesBefore = handheld::FramesDrawn();
  ShowResultSummary();
  EXPECT_EQ(handheld::FramesDrawn() - framesBefore, static_cast<uint64_t>(kSummaryFrames) + 1);  // + the snapshot's lock
  const handheld::Screen after = handheld::ScreenForTests();
  // Ties the whole run to the single frames above: what is left standing must equal the frame
  // drawn for index kSummaryFrames - 1.
  EXPECT_EQ(HashRows(after, 26, 293), hashes.back());
  EXPECT_EQ(HashRows(after, 0, 25), HashRows(before, 0, 25));
  EXPECT_EQ(HashRows(after, 294, 319), HashRows(before, 294, 319));
}

TEST_F(SummaryTest, FramesWithoutAFrameBufferStillReleaseAndDrawNothing) {
  const handheld::Screen before = handheld::ScreenForTests();
  const uint64_t framesBefore = handheld::FramesDrawn();
  handheld::SetBeginDrawFailsForTests(true);
  ShowResultSummary();
  handheld::SetBeginDrawFailsForTests(false);
  // The count rises by the same 118 + 1 as with a frame buffer, so a frame that could not be drawn
  // is still ended and counted.
  EXPECT_EQ(handheld::FramesDrawn() - framesBefore, static_cast<uint64_t>(kSummaryFrames) + 1);
  EXPECT_EQ(handheld::ScreenForTests(), before);
}

}  // namespace
