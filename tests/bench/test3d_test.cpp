// The 3D test as the application runs it on the emulated handheld (thread-less, virtual clock): golden
// hashes of every frame of a run on the installed bull, the scores, the angle across runs, the
// display layouts, and the failures it must survive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "bench/golden_frames.h"
#include "bench/results.h"
#include "engine3d/canvas.h"
#include "engine3d/mesh.h"
#include "engine3d/test_hooks.h"
#include "bench/test3d.h"
#include "gfx/snapshot.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "handheld/display.h"
#include "handheld/files.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"

namespace {

constexpr int kFramesPerRun = 252;

struct Recorder {
  std::vector<uint64_t> hashes;
  std::vector<handheld::Screen> screens;
  uint32_t msPerFrame = 40;
  bool keepScreens = false;
};

void RecordFrame(void* context, const handheld::FrameView& frame) {
  const handheld::Screen screen = ScreenOf(frame);
  auto* recorder = static_cast<Recorder*>(context);
  recorder->hashes.push_back(HashRows(screen));
  if (recorder->keepScreens) recorder->screens.push_back(screen);
  handheld::AdvanceVirtualClockForTests(recorder->msPerFrame);
}

class Run3D : public ::testing::Test {
 protected:
  void Start(const std::string& profile = "portrait565", const std::string& root = QUORVANE_SOURCE_DIR "/device") {
    MakeFreshDevice(profile);
    ASSERT_TRUE(handheld::SetDeviceRoot(root, nullptr));
    ASSERT_TRUE(StartInstance(AppInstance(), SW_SHOW));
    window_ = FindWindow(u"Quorvane", u"Quorvane");
    ASSERT_NE(window_, nullptr);
    handheld::RunFor(0);
    // The model is loaded again from this device root (the fresh device starts the turn at 0).
    if (Scene3D.mesh != nullptr) FreeMesh(Scene3D.mesh);
    Scene3D.meshNeedsLoading = true;
  }
  // One whole run from the menu command to the ending tick.
  void Run(Recorder* recorder) {
    handheld::FrontEndSeam seam;
    seam.context = recorder;
    seam.frameDrawn = RecordFrame;
    handheld::SetSeamForTests(seam);
    SendMessage(window_, WM_COMMAND, 40014, 0);
    ASSERT_TRUE(Scene3D.running);
    ASSERT_TRUE(handheld::WaitIdle(0));
    EXPECT_FALSE(Scene3D.running);
    EXPECT_EQ(Scene3D.frameCount, 0);
    handheld::SetSeamForTests(handheld::FrontEndSeam{});
  }
  // The 252 frames of the run, without the snapshot's and the loading text's frames around them.
  static std::vector<uint64_t> ModelFrames(const Recorder& r) {
    EXPECT_GE(r.hashes.size(), static_cast<size_t>(kFramesPerRun));
    size_t first = 0;
    while (r.hashes.size() - first > kFramesPerRun + 1u) ++first;  // snapshot (and loading text) frames
    return std::vector<uint64_t>(r.hashes.begin() + static_cast<long>(first), r.hashes.begin() + static_cast<long>(first) + kFramesPerRun);
  }
  HWND window_ = nullptr;
};

TEST_F(Run3D, WholeRunsMatchTheGoldenFramesAndContinueTheTurn) {
  Start();
  Recorder first;
  Run(&first);
  ASSERT_NE(Scene3D.mesh, nullptr);
  EXPECT_GT(Scene3D.mesh->faceCount, 1000);
  EXPECT_EQ(renderPitch, 240);
  // 2 frames of 40 ms (loading text, first frame); then 251 frames of 40 ms.
  EXPECT_STREQ(ResultTable[SlotMemCpu], "1250.0");
  EXPECT_STREQ(ResultTable[Slot3D], "25.0 fps");
  EXPECT_EQ(Scene3D.rotationAngle, kFramesPerRun * 1024);
  // The records: Mem. and CPU per millisecond, the 251 timer frames per second, timed in that order.
  const ScoreRecord memCpu = ResultRecords[SlotMemCpu], frames3D = ResultRecords[Slot3D];
  EXPECT_EQ(memCpu.stretch.unit, TickUnit::Millisecond);
  EXPECT_EQ(memCpu.stretch.elapsedNs, 80000000u);
  EXPECT_EQ(frames3D.stretch.work, 251.0);
  EXPECT_EQ(frames3D.stretch.elapsedNs, uint64_t{frames3D.stretch.elapsedTicks} * 1000000);
  EXPECT_DOUBLE_EQ(PreciseRate(frames3D.stretch), TickRate(frames3D.stretch));  // the virtual time
  EXPECT_LT(memCpu.sequence, frames3D.sequence);

  Recorder second;
  Run(&second);
  EXPECT_STREQ(ResultTable[SlotMemCpu], "2500.0");  // no loading the second time
  EXPECT_EQ(Scene3D.rotationAngle, (2 * kFramesPerRun % 257) * 1024);

  std::vector<uint64_t> frames = ModelFrames(first);
  const std::vector<uint64_t> more = ModelFrames(second);
  frames.insert(frames.end(), more.begin(), more.end());
  // 256.0 is drawn and looks like 0; a full cycle is 257 frames.
  EXPECT_EQ(frames[256], frames[0]);
  EXPECT_EQ(frames[257], frames[0]);
  EXPECT_EQ(frames[258], frames[1]);
  EXPECT_NE(frames[1], frames[0]);
  ExpectGoldenHashes("engine3d_frames", frames);
}

TEST_F(Run3D, FramesShowTheModelOverTheClearedImageWithTheCredit) {
  Start();
  Recorder r;
  r.keepScreens = true;
  Run(&r);
  const handheld::Screen& frame = r.screens[r.screens.size() - 2];  // the last model frame
  int cleared = 0, model = 0, white = 0;
  for (uint16_t p : frame) {
    cleared += p == 0x6464;
    white += p == 0xFFFF;
    model += p != 0x6464 && p != 0xFFFF;
  }
  EXPECT_GT(cleared, 20000);
  EXPECT_GT(model, 5000);
  EXPECT_GT(white, 100);  // the two credit lines
  // The credit's rows hold white; the bottom row of the screen shows nothing of the model.
  for (int x = 0; x < handheld::kScreenWidth; ++x) EXPECT_EQ(frame[319 * 240 + x], 0x6464) << x;
}

TEST_F(Run3D, ZeroElapsedTimesShowTheLowerBound) {
  Start();
  handheld::FrontEndSeam none;
  handheld::SetSeamForTests(none);
  Start3DTest(window_);  // the clock stands still
  EXPECT_STREQ(ResultTable[SlotMemCpu], ">100000.0");
  for (int i = 0; i < 252; ++i) Step3DTest(window_);
  EXPECT_FALSE(Scene3D.running);
  EXPECT_STREQ(ResultTable[Slot3D], ">251000.0 fps");
}

TEST_F(Run3D, RenderPitchFollowsTheDisplayLayout) {
  struct Case { const char* profile; int32_t pitch; };
  const Case cases[] = {{"portrait565", 240}, {"inverted565", 1}, {"rotated565", 1}};
  for (const Case& k : cases) {
    Start(k.profile);
    Recorder r;
    r.msPerFrame = 10;
    Run(&r);
    EXPECT_EQ(renderPitch, k.pitch) << k.profile;
    EXPECT_STREQ(ResultTable[Slot3D], "100.0 fps") << k.profile;
    TearDown();
  }
}

TEST_F(Run3D, WithoutTheModelTheFramesAreClearedAndScored) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("e3d-empty-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  Start("portrait565", root.string());
  Recorder r;
  r.keepScreens = true;
  Run(&r);
  EXPECT_EQ(Scene3D.mesh->faceCount, 0);
  EXPECT_EQ(r.screens[r.screens.size() - 2][200 * 240 + 120], 0x6464);
  EXPECT_STREQ(ResultTable[Slot3D], "25.0 fps");
  std::filesystem::remove_all(root);
}

// Out of memory while loading the model: the mesh is left empty (never a bull with fewer faces), the
// test runs on without a model, and the device holds the note that makes the run fail.
TEST_F(Run3D, RunningOutOfMemoryWhileLoadingIsReportedAndDrawsNoModel) {
  Start();
  EXPECT_EQ(handheld::OutOfMemoryWhile(), "");
  Recorder r;
  r.keepScreens = true;
  FailLoadAllocationForTests(5000);  // a face or a corner, halfway through the bull's faces
  Run(&r);
  FailLoadAllocationForTests(0);
  EXPECT_EQ(handheld::OutOfMemoryWhile(), "loading \\Program Files\\Quorvane\\bull.3ds");
  EXPECT_EQ(Scene3D.mesh->faceCount, 0);
  EXPECT_EQ(r.screens[r.screens.size() - 2][200 * 240 + 120], 0x6464);
  EXPECT_STREQ(ResultTable[Slot3D], "25.0 fps");
}

TEST_F(Run3D, NoFrameBufferStillRunsAndScores) {
  Start();
  handheld::SetBeginDrawFailsForTests(true);
  SendMessage(window_, WM_COMMAND, 40014, 0);
  ASSERT_TRUE(handheld::WaitIdle(0));
  EXPECT_FALSE(Scene3D.running);
  EXPECT_STRNE(ResultTable[Slot3D], "N/A yet");
  EXPECT_GT(Scene3D.mesh->faceCount, 0);
}

}  // namespace
