// The Flicker test: 621 frames of the fractal tree over a drifting squares background, drawn straight
// into the frame buffer, scored in frames per whole second, followed by the question whether the screen
// flickered. The score and the answer share the Flicker slot of ResultTable ("%.2f fps Flickers" /
// "%.2f fps No Flick"). Lasting effects besides the slot: TreeParams keeps the ping-pong's last
// minBranchLength (4 after a full run) and branchAngle -20.
#include "bench/flicker.h"
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/tests2d.h"
#include "bench/tree.h"
#include "platform/gapi.h"
#include "platform/services.h"

namespace {

// Phase boundaries, in frames from the start of the run.
constexpr int32_t kGrowthEnd = 61;        // trunk grows 0..60, branches closed
constexpr int32_t kOpeningEnd = 182;      // 121 frames: branches open 0..120
constexpr int32_t kClosingEnd = 441;      // 259 frames: 121 down to -137, ping-pong
constexpr int32_t kReopeningEnd = 559;    // 118 frames: -138 up to -21, ping-pong
constexpr int32_t kShrinkAngle = -20;     // 62 frames: trunk 61 down to 0

constexpr int32_t kFullTrunk = 60;
constexpr int32_t kTreeBaseX = 120;
constexpr int32_t kTreeBaseY = 220;
constexpr int32_t kTreeAngle = 90;
constexpr int32_t kBackgroundShift = -6;
constexpr int32_t kPingPongLongest = 10;

constexpr int kAnswerYes = 6;

const char* const kIntroText =
    "This fractal animation uses a considerable amount of CPU time and accesses the memory constantly. "
    "Some Pocket PCs may show flickering, this is the Video Quality part of the test. You should report "
    "any flickering you notice together with the score.";
const char* const kQuestionText = "Did you notice severe flickering?";

}  // namespace

void StartFlickerAnimation(FlickerAnimation* animation, Surface* surface) {
  *animation = FlickerAnimation{0, 230, false, -150, -130};
  TreeParams.branchAngle = 0;
  MakeColor(surface, 255, 0, 0);
}

void StepFlickerPingPong(FlickerAnimation* animation, Surface* surface) {
  MakeColor(surface, static_cast<uint16_t>(animation->red), 0, 0);
  int32_t& minimum = TreeParams.minBranchLength;
  if (minimum > 1 && !animation->rising) {
    --minimum;
    ++animation->red;
  } else if (minimum < kPingPongLongest) {
    animation->rising = true;
    ++minimum;
    --animation->red;
  } else {
    // One frame rests at the top before the descent.
    animation->rising = false;
  }
}

bool DrawFlickerFrame(FlickerAnimation* animation, Surface* surface) {
  const int32_t frame = animation->frame;
  if (frame >= kFlickerFrames) return false;

  int32_t trunk = kFullTrunk;
  bool pingPong = false;
  bool drifts = false;
  if (frame < kGrowthEnd) {
    trunk = frame;
    TreeParams.branchAngle = 0;
  } else if (frame < kOpeningEnd) {
    TreeParams.branchAngle = frame - kGrowthEnd;
    drifts = true;
  } else if (frame < kClosingEnd) {
    TreeParams.branchAngle = 121 - (frame - kOpeningEnd);
    pingPong = drifts = true;
  } else if (frame < kReopeningEnd) {
    TreeParams.branchAngle = -138 + (frame - kClosingEnd);
    pingPong = drifts = true;
  } else {
    // Starts one longer than the full trunk, so the first shrinking frame differs from the last one.
    trunk = 61 - (frame - kReopeningEnd);
    TreeParams.branchAngle = kShrinkAngle;
  }

  uint16_t* pixels = LockSurface(surface);
  // The ping-pong belongs to the frame, not to the picture: it advances even when there is nothing to
  // draw into, so a skipped frame leaves the rest of the run unchanged.
  if (pingPong) StepFlickerPingPong(animation, surface);
  if (pixels != nullptr) {
    DrawSquaresPatternAt(animation->originX, animation->originY, kBackgroundShift, pixels);
    DrawTree(trunk, kTreeAngle, kTreeBaseX, kTreeBaseY, surface);
    UnlockSurface(surface);
  }

  if (drifts) {
    ++animation->originX;
    ++animation->originY;
  }
  ++animation->frame;
  return true;
}

void StoreFlickerScore(uint32_t elapsedMs, uint64_t elapsedNs, uint64_t cpuNs, bool flickers) {
  // Timed in whole seconds: (elapsed ms) / 1000, truncated. Under one whole second StoreRate gives the
  // one-second rate as a lower bound with '>' in front.
  StoreRate(SlotFlicker, flickers ? "%.2f fps Flickers" : "%.2f fps No Flick",
            {static_cast<double>(kFlickerFrames), TickUnit::WholeSecond, elapsedMs, elapsedNs, cpuNs});
}

void RunFlickerTest(HWND window) {
  OpenTimedTest(window);

  Surface surface{};
  InitSurface(&surface);
  TreeParams.minBranchLength = 1;
  ShowInfoBox(window, kIntroText, MB_OK);

  FlickerAnimation animation{};
  StartFlickerAnimation(&animation, &surface);
  const uint32_t startTick = TickCount();
  const uint64_t startNs = MonotonicNs();
  const uint64_t startCpuNs = ThreadCpuNs();
  while (DrawFlickerFrame(&animation, &surface)) {
  }
  const uint64_t endCpuNs = ThreadCpuNs();
  const uint64_t endNs = MonotonicNs();
  const uint32_t elapsedMs = TickCount() - startTick;  // unsigned: survives the counter wrapping

  CloseTimedTest(window);

  const bool flickers = ShowInfoBox(window, kQuestionText, MB_YESNO) == kAnswerYes;
  StoreFlickerScore(elapsedMs, endNs - startNs, ElapsedCpuNs(startCpuNs, endCpuNs), flickers);
}
