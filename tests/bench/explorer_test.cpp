// The explorer on the real application's main window: keys go in as hardware keys through the
// window's routing, ticks come from timer 101 under the virtual clock, and every screen is compared
// with a picture composed here from the pattern formulas and the tree.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "bench/explorer.h"
#include "bench/golden_frames.h"
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/tree.h"
#include "engine3d/mesh.h"
#include "bench/test3d.h"
#include "gfx/snapshot.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "handheld/files.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"

namespace {

using handheld::Key;
using handheld::Screen;

// The three patterns by their formulas, over 32-bit wrapping values.
uint32_t ShiftedLeftOrLogical(uint32_t value, int32_t shift) {
  if (shift >= 0) {
    const uint32_t n = static_cast<uint32_t>(shift) & 0xFFu;
    return n >= 32 ? 0 : value << n;
  }
  const uint32_t n = (0u - static_cast<uint32_t>(shift)) & 0xFFu;
  return n >= 32 ? 0 : value >> n;
}

uint32_t ShiftedLeftOrArithmetic(uint32_t value, int32_t shift) {
  if (shift >= 0) return ShiftedLeftOrLogical(value, shift);
  const uint32_t n = (0u - static_cast<uint32_t>(shift)) & 0xFFu;
  const auto signedValue = static_cast<int32_t>(value);
  if (n >= 32) return signedValue < 0 ? 0xFFFFFFFFu : 0u;
  return static_cast<uint32_t>(signedValue >> n);
}

Screen Expected(int32_t mode, int32_t originX, int32_t originY, int32_t shift) {
  Screen screen(handheld::kScreenPixels);
  for (uint32_t y = 0; y < 320; ++y) {
    for (uint32_t x = 0; x < 240; ++x) {
      const uint32_t X = static_cast<uint32_t>(originX) + x, Y = static_cast<uint32_t>(originY) + y;
      uint32_t v = 0;
      if (mode == ModeSquares) v = ShiftedLeftOrArithmetic((X * X) | (Y * Y), shift);
      if (mode == ModeProduct) v = (X * Y) & ShiftedLeftOrLogical(X, shift);
      if (mode == ModeXor) v = ShiftedLeftOrLogical(X ^ Y, shift);
      screen[y * 240 + x] = static_cast<uint16_t>(v);
    }
  }
  return screen;
}

// One tick of the tree mode: the squares background at shift -6 and the tree from (120, 280) in
// MakeColor (255, 200, 200), with the tree's parameters as they are now.
Screen ExpectedTreeFrame(int32_t originX, int32_t originY) {
  Screen screen = Expected(ModeSquares, originX, originY, -6);
  Surface pen{0xF9C8, screen.data()};
  DrawTree(TreeParams.explorerTrunkLength, 90, 120, 280, &pen);
  return screen;
}

// The application on a thread-less device: keys are delivered and timers fired by the pump.
class ExplorerTest : public FreshDevice {
 protected:
  void SetUp() override {
    FreshDevice::SetUp();
    ASSERT_TRUE(StartInstance(AppInstance(), SW_SHOW));
    window_ = FindWindow(u"Quorvane", u"Quorvane");
    ASSERT_NE(window_, nullptr);
    handheld::RunFor(0);
    atStart_ = handheld::ScreenForTests();
  }
  static void Press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      handheld::PressKey(key);
      handheld::RunFor(0);
    }
  }
  // Walks from idle to the given mode with C.
  static void EnterMode(int32_t mode) {
    while (ExplorerState.mode != mode) Press(Key::C);
  }

  HWND window_ = nullptr;
  Screen atStart_;
};

TEST_F(ExplorerTest, IdleIgnoresEveryKeyButC) {
  for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right, Key::A, Key::B}) Press(key);
  EXPECT_EQ(ExplorerState.mode, ModeIdle);
  EXPECT_EQ(ExplorerState.explorerX, 0);
  EXPECT_EQ(ExplorerState.explorerY, 0);
  EXPECT_EQ(ExplorerState.explorerShift, 0);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 60);
  EXPECT_EQ(TreeParams.minBranchLength, 8);
  EXPECT_EQ(TreeParams.branchAngle, 0);
  EXPECT_EQ(handheld::ScreenForTests(), atStart_);
}

TEST_F(ExplorerTest, PatternModesMoveShiftAndRedraw) {
  struct Step { Key key; int32_t dx, dy, dshift; };
  const Step steps[] = {{Key::Up, 0, -10, 0},   {Key::Down, 0, 10, 0}, {Key::Down, 0, 10, 0},
                        {Key::Left, -10, 0, 0}, {Key::Right, 10, 0, 0}, {Key::Right, 10, 0, 0},
                        {Key::A, 0, 0, -1},     {Key::B, 0, 0, 1},      {Key::B, 0, 0, 1}};
  int32_t x = 0, y = 0, shift = 0;
  for (int32_t mode : {ModeSquares, ModeProduct, ModeXor}) {
    Press(Key::C);
    ASSERT_EQ(ExplorerState.mode, mode);
    // Entering a mode draws its pattern where the last one was left.
    ASSERT_EQ(handheld::ScreenForTests(), Expected(mode, x, y, shift)) << "entering mode " << mode;
    for (const Step& s : steps) {
      Press(s.key);
      x += s.dx;
      y += s.dy;
      shift += s.dshift;
      ASSERT_EQ(ExplorerState.explorerX, x);
      ASSERT_EQ(ExplorerState.explorerY, y);
      ASSERT_EQ(ExplorerState.explorerShift, shift);
      ASSERT_EQ(handheld::ScreenForTests(), Expected(mode, x, y, shift)) << "mode " << mode << " key " << int(s.key);
    }
  }
  // The tree's parameters are not the pattern modes' business.
  EXPECT_EQ(TreeParams.explorerTrunkLength, 60);
  EXPECT_EQ(TreeParams.minBranchLength, 8);
}

TEST_F(ExplorerTest, TreeModeKeysReshapeTheTreeWithinTheirLimits) {
  EnterMode(ModeTree);
  const Screen entered = handheld::ScreenForTests();
  Press(Key::Down, 11);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 5);
  Press(Key::Down);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 5);
  Press(Key::Up, 3);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 20);

  Press(Key::Left, 2);
  EXPECT_EQ(TreeParams.branchAngle, 39);
  Press(Key::Right);
  EXPECT_EQ(TreeParams.branchAngle, 42);

  TreeParams.minBranchLength = 34;
  Press(Key::A);
  EXPECT_EQ(TreeParams.minBranchLength, 35);
  Press(Key::A);
  EXPECT_EQ(TreeParams.minBranchLength, 50);  // the jump
  Press(Key::A, 2);
  EXPECT_EQ(TreeParams.minBranchLength, 50);
  Press(Key::B);
  EXPECT_EQ(TreeParams.minBranchLength, 49);
  TreeParams.minBranchLength = 1;
  Press(Key::B);
  EXPECT_EQ(TreeParams.minBranchLength, 1);

  // None of this drew anything, nor moved the patterns' origin; the next tick shows it.
  EXPECT_EQ(handheld::ScreenForTests(), entered);
  EXPECT_EQ(ExplorerState.explorerX, 0);
  EXPECT_EQ(ExplorerState.explorerShift, 0);
}

// Up grows the trunk until it reaches the top row of the screen (280 pixels straight up from the base)
// and no further, so that a tick stays cheap however long up is held: at the bound, with the smallest
// minimum branch length, a tick walks 2^18 - 1 branches, where 3,000 presses once asked for 2^33.
TEST_F(ExplorerTest, TheTrunkStopsGrowingAtTheTopOfTheScreen) {
  EnterMode(ModeTree);
  TreeParams.minBranchLength = 1;
  Press(Key::Up, 43);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 275);
  Press(Key::Up);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 280);
  Press(Key::Up, 3000);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 280);
  size_t branches = 0;
  auto count = [&branches](const TreeBranch&) { ++branches; };
  WalkTree(TreeParams.explorerTrunkLength, 90, 120, 280, count);
  EXPECT_EQ(branches, (size_t{1} << 18) - 1);

  // The bound only stops the growth: the tree at it is drawn exactly, and down and up go on as before.
  handheld::RunFor(5);
  EXPECT_EQ(handheld::ScreenForTests(), ExpectedTreeFrame(1, 1));
  Press(Key::Down);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 275);
  Press(Key::Up);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 280);
  TreeParams.explorerTrunkLength = 278;  // off the usual steps of 5: up would pass the bound, so it waits
  Press(Key::Up);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 278);
  Press(Key::C);
}

TEST_F(ExplorerTest, ACodeSharedByTwoKeysActsAsTheEarlierInTheRoutingOrder) {
  EnterMode(ModeTree);
  const GXKeyList saved = KeyMap;
  KeyMap.aKey = KeyMap.bKey;  // shared by A and B: it acts as B
  HandleExplorerKey(window_, KeyMap.aKey);
  EXPECT_EQ(TreeParams.minBranchLength, 7);
  KeyMap.cKey = KeyMap.upKey;  // shared by up and C: it acts as up
  HandleExplorerKey(window_, KeyMap.cKey);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 65);
  EXPECT_EQ(ExplorerState.mode, ModeTree);
  KeyMap = saved;
  Press(Key::C);
}

TEST_F(ExplorerTest, CWalksTheModesWithTheirEffects) {
  // A Flicker run before leaves the minimum at 4; the tree mode keeps it.
  TreeParams.minBranchLength = 4;
  Press(Key::C);
  EXPECT_EQ(handheld::ScreenForTests(), Expected(ModeSquares, 0, 0, 0));
  Press(Key::Up);
  Press(Key::C);
  EXPECT_EQ(ExplorerState.mode, ModeProduct);
  EXPECT_EQ(handheld::ScreenForTests(), Expected(ModeProduct, 0, -10, 0));
  Press(Key::C);
  EXPECT_EQ(handheld::ScreenForTests(), Expected(ModeXor, 0, -10, 0));

  TreeParams.branchAngle = -20;
  Press(Key::C);
  EXPECT_EQ(ExplorerState.mode, ModeTree);
  EXPECT_EQ(TreeParams.branchAngle, 45);
  EXPECT_EQ(TreeParams.minBranchLength, 4);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 60);
  EXPECT_EQ(ExplorerState.treeBaseX, 120);
  EXPECT_EQ(ExplorerState.treeBaseY, 280);
  EXPECT_EQ(ExplorerState.explorerSurface.color, 0xF9C8);  // MakeColor (255, 200, 200)
  // Nothing is drawn before the first tick of timer 101, which comes 5 ms later.
  EXPECT_EQ(handheld::ScreenForTests(), Expected(ModeXor, 0, -10, 0));
  handheld::RunFor(4);
  EXPECT_EQ(ExplorerState.explorerX, 0);
  handheld::RunFor(1);
  EXPECT_EQ(ExplorerState.explorerX, 1);
  EXPECT_EQ(ExplorerState.explorerY, -9);
  EXPECT_EQ(handheld::ScreenForTests(), ExpectedTreeFrame(1, -9));
  handheld::RunFor(50);
  EXPECT_EQ(ExplorerState.explorerX, 11);
  EXPECT_EQ(handheld::ScreenForTests(), ExpectedTreeFrame(11, 1));

  // Back to idle: the timer stops and the screen of the first C comes back over the repainted window.
  Press(Key::C);
  EXPECT_EQ(ExplorerState.mode, ModeIdle);
  EXPECT_EQ(handheld::ScreenForTests(), atStart_);
  handheld::RunFor(100);
  EXPECT_EQ(ExplorerState.explorerX, 11);
  EXPECT_EQ(handheld::ScreenForTests(), atStart_);

  // The next visit starts where this one ended; the branch angle alone is set again.
  Press(Key::Left);
  TreeParams.branchAngle = 99;
  Press(Key::C);
  EXPECT_EQ(handheld::ScreenForTests(), Expected(ModeSquares, 11, 1, 0));
  EnterMode(ModeTree);
  EXPECT_EQ(TreeParams.branchAngle, 45);
  EXPECT_EQ(TreeParams.minBranchLength, 4);
  Press(Key::C);
}

TEST_F(ExplorerTest, TicksDrawOnlyInTheTreeModeAndOnlyWithAFrameBuffer) {
  ExplorerTick();
  EXPECT_EQ(ExplorerState.explorerX, 0);
  EXPECT_EQ(handheld::ScreenForTests(), atStart_);

  EnterMode(ModeTree);
  const Screen before = handheld::ScreenForTests();
  handheld::SetBeginDrawFailsForTests(true);
  ExplorerTick();
  handheld::SetBeginDrawFailsForTests(false);
  EXPECT_EQ(handheld::ScreenForTests(), before);
  EXPECT_EQ(ExplorerState.explorerX, 1);  // the background still drifted
  ExplorerTick();
  EXPECT_EQ(handheld::ScreenForTests(), ExpectedTreeFrame(2, 2));
  Press(Key::C);
}

// What one 3D run gave: its frame-rate text and stretch, and the hash of every frame it drew.
struct Run3DSeen {
  std::string text;
  uint32_t elapsedTicks = 0;
  std::vector<uint64_t> frames;
};

void HashFrame(void* context, const handheld::FrameView& frame) {
  static_cast<Run3DSeen*>(context)->frames.push_back(HashRows(ScreenOf(frame)));
}

// One 3D run from the turn's start, on the virtual clock in 1 ms steps until the ending tick.
Run3DSeen RunThreeD() {
  Run3DSeen seen;
  Scene3D.rotationAngle = 0;
  handheld::FrontEndSeam seam;
  seam.context = &seen;
  seam.frameDrawn = HashFrame;
  handheld::SetSeamForTests(seam);
  handheld::PostCommand(40014);
  handheld::RunFor(0);
  EXPECT_TRUE(Scene3D.running);
  for (int guard = 0; Scene3D.running && guard < 2000; ++guard) handheld::RunFor(1);
  EXPECT_FALSE(Scene3D.running);
  handheld::SetSeamForTests(handheld::FrontEndSeam{});
  seen.text = ResultTable[Slot3D];
  seen.elapsedTicks = ResultRecords[Slot3D].stretch.elapsedTicks;
  return seen;
}

// The 251 frames the 3D timer drove: the last frames of a run but the restore's.
std::vector<uint64_t> TimerFrames(const Run3DSeen& run) {
  EXPECT_GE(run.frames.size(), 253u);
  if (run.frames.size() < 253u) return {};
  return std::vector<uint64_t>(run.frames.end() - 252, run.frames.end() - 1);
}

TEST_F(ExplorerTest, TheThreeDTestCountsOnlyItsOwnTicksAndTheTreeResumesAfterIt) {
  ASSERT_TRUE(handheld::SetDeviceRoot(QUORVANE_SOURCE_DIR "/device", nullptr));
  if (Scene3D.mesh != nullptr) FreeMesh(Scene3D.mesh);
  Scene3D.meshNeedsLoading = true;
  const Run3DSeen alone = RunThreeD();

  EnterMode(ModeTree);
  handheld::RunFor(5);
  ASSERT_EQ(ExplorerState.explorerX, 1);
  // Timer 101 (5 ms) runs beside timer 102 (1 ms): its ticks are dropped while the 3D test runs, so
  // the score, the frames and their number are those of a run alone, and the tree stays put.
  const Run3DSeen withTree = RunThreeD();
  EXPECT_EQ(withTree.text, alone.text);
  EXPECT_EQ(withTree.elapsedTicks, alone.elapsedTicks);
  EXPECT_EQ(TimerFrames(withTree), TimerFrames(alone));
  EXPECT_EQ(ExplorerState.explorerX, 1);
  EXPECT_EQ(ExplorerState.mode, ModeTree);
  // Timer 101 kept running: the tree picks up where it was.
  handheld::RunFor(5);
  EXPECT_EQ(ExplorerState.explorerX, 2);
  EXPECT_EQ(handheld::ScreenForTests(), ExpectedTreeFrame(2, 2));
  Press(Key::C);
  EXPECT_EQ(ExplorerState.mode, ModeIdle);
}

// A whole session as `quorvane script` drives one: the application on the device's own thread, keys
// from outside, virtual time moved in steps, screenshots compared with the predicted pictures.
TEST_F(FreshDevice, ExplorerSessionKeysAndTicksUnderTheVirtualClock) {
  handheld::DeviceOptions options;
  options.deviceRoot = QUORVANE_SOURCE_DIR "/device";
  options.clock = handheld::ClockKind::Virtual;
  options.singleInstance = false;
  std::string error;
  ASSERT_TRUE(handheld::StartDevice(options, handheld::FrontEndSeam{},
                                    [] { return RunApplication(AppInstance(), SW_SHOW); }, &error))
      << error;
  auto key = [](Key k) { handheld::PressKey(k); };
  auto settle = [] { ASSERT_TRUE(handheld::WaitIdle(20000)); };

  settle();
  const Screen start = handheld::ScreenNow();
  key(Key::C);
  settle();
  EXPECT_EQ(handheld::ScreenNow(), Expected(ModeSquares, 0, 0, 0));
  key(Key::C);
  key(Key::Up);
  settle();
  EXPECT_EQ(handheld::ScreenNow(), Expected(ModeProduct, 0, -10, 0));
  key(Key::B);
  key(Key::C);
  settle();
  EXPECT_EQ(handheld::ScreenNow(), Expected(ModeXor, 0, -10, 1));

  // The tree mode: timer 101 ticks every 5 ms of virtual time from the C key on.
  key(Key::C);
  handheld::RunFor(5);
  EXPECT_EQ(handheld::ScreenNow(), ExpectedTreeFrame(1, -9));
  key(Key::Down);
  key(Key::Down);
  handheld::RunFor(5);
  EXPECT_EQ(TreeParams.explorerTrunkLength, 50);
  EXPECT_EQ(handheld::ScreenNow(), ExpectedTreeFrame(2, -8));
  key(Key::Left);
  key(Key::A);
  handheld::RunFor(10);
  EXPECT_EQ(TreeParams.branchAngle, 42);
  EXPECT_EQ(TreeParams.minBranchLength, 9);
  EXPECT_EQ(handheld::ScreenNow(), ExpectedTreeFrame(4, -6));

  // Back to idle: the main window as it was before the first C.
  key(Key::C);
  settle();
  EXPECT_EQ(ExplorerState.mode, ModeIdle);
  EXPECT_EQ(handheld::ScreenNow(), start);
  // The next visit starts where this one ended.
  key(Key::C);
  settle();
  EXPECT_EQ(handheld::ScreenNow(), Expected(ModeSquares, 4, -6, 1));

  key(Key::Start);
  EXPECT_EQ(handheld::JoinDevice(), 0);
}

}  // namespace
