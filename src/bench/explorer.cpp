// The extra-features explorer: a five-state walk driven by the C key (idle -> squares -> product ->
// XOR -> tree -> idle). In the pattern modes the arrows move the origin by 10 pixels and A / B shift
// the values, each key redrawing the pattern at once; in the tree mode timer 101 (5 ms) animates the
// tree over a drifting squares background and the keys reshape it (trunk, branch angle, minimum branch
// length in TreeParams), shown from the next tick on. Nothing is reset when the walk returns to idle:
// the next visit starts where this one ended.
//
// The trunk grows only as far as the screen goes: up stops at kLongestTrunk, where the trunk, growing
// straight up from (120, 280), reaches the top row. A tree's cost doubles with every level, and a level
// is added each time the trunk grows by a third, so without that bound a few thousand presses of up
// made one tick take minutes, and the program no longer answered. At the bound a tick draws at most
// 2^18 - 1 branches (minimum branch length 1); below it every frame is as it always was.
#include "bench/explorer.h"

#include "bench/patterns.h"
#include "bench/tree.h"
#include "gfx/snapshot.h"
#include "platform/gapi.h"
#include "platform/services.h"
#include "platform/wrap.h"

ExplorerStateRecord ExplorerState = {ModeIdle, 0, 0, 0, 120, 280, Surface{0, nullptr}};

namespace {

constexpr UINT kTreeTimer = 101;
constexpr UINT kTreePeriodMs = 5;
constexpr int32_t kTreeBaseX = 120;
constexpr int32_t kTreeBaseY = 280;
constexpr int32_t kTreeAngle = 90;
constexpr int32_t kTreeEntryBranchAngle = 45;
constexpr int32_t kBackgroundShift = -6;
constexpr int32_t kOriginStep = 10;
constexpr int32_t kTrunkStep = 5;
constexpr int32_t kLongestTrunk = kTreeBaseY;
constexpr int32_t kAngleStep = 3;
// A raises the minimum branch length one by one up to this, then jumps to kMinimumJump, which with the
// usual trunks leaves only the trunk standing.
constexpr int32_t kMinimumSteps = 35;
constexpr int32_t kMinimumJump = 50;

enum class ExplorerKey { Up, Down, Left, Right, B, A, C, None };

// The same order as the window's key routing, so that a code shared by two keys acts as the earlier.
ExplorerKey Classify(int16_t code) {
  if (code == KeyMap.upKey) return ExplorerKey::Up;
  if (code == KeyMap.downKey) return ExplorerKey::Down;
  if (code == KeyMap.leftKey) return ExplorerKey::Left;
  if (code == KeyMap.rightKey) return ExplorerKey::Right;
  if (code == KeyMap.bKey) return ExplorerKey::B;
  if (code == KeyMap.aKey) return ExplorerKey::A;
  if (code == KeyMap.cKey) return ExplorerKey::C;
  return ExplorerKey::None;
}

bool PatternMode(int32_t mode) { return mode == ModeSquares || mode == ModeProduct || mode == ModeXor; }

void DrawModePattern(int32_t mode) {
  ExplorerStateRecord& s = ExplorerState;
  if (mode == ModeSquares) DrawSquaresPattern(s.explorerX, s.explorerY, s.explorerShift);
  if (mode == ModeProduct) DrawProductPattern(s.explorerX, s.explorerY, s.explorerShift);
  if (mode == ModeXor) DrawXorPattern(s.explorerX, s.explorerY, s.explorerShift);
}

void StepMode(HWND window) {
  ExplorerStateRecord& s = ExplorerState;
  switch (s.mode) {
    case ModeIdle:
      // The first snapshot of the program's life is taken here when no test has run yet.
      if (DisplayInfo.yPitch > 0) SaveOrRestoreScreen();
      s.mode = ModeSquares;
      DrawModePattern(s.mode);
      break;
    case ModeSquares:
    case ModeProduct:
      s.mode = s.mode + 1;
      DrawModePattern(s.mode);
      break;
    case ModeXor:
      s.mode = ModeTree;
      StartTimer(window, kTreeTimer, kTreePeriodMs);
      s.treeBaseX = kTreeBaseX;
      s.treeBaseY = kTreeBaseY;
      MakeColor(&s.explorerSurface, 255, 200, 200);
      TreeParams.branchAngle = kTreeEntryBranchAngle;
      break;
    case ModeTree:
      s.mode = ModeIdle;
      StopTimer(window, kTreeTimer);
      RepaintMainWindow(window);
      if (DisplayInfo.yPitch > 0) SaveOrRestoreScreen();
      break;
    default:
      break;
  }
}

void PatternKey(ExplorerKey key) {
  ExplorerStateRecord& s = ExplorerState;
  switch (key) {
    case ExplorerKey::Up: s.explorerY = WrapSub(s.explorerY, kOriginStep); break;
    case ExplorerKey::Down: s.explorerY = WrapAdd(s.explorerY, kOriginStep); break;
    case ExplorerKey::Left: s.explorerX = WrapSub(s.explorerX, kOriginStep); break;
    case ExplorerKey::Right: s.explorerX = WrapAdd(s.explorerX, kOriginStep); break;
    case ExplorerKey::A: s.explorerShift = WrapSub(s.explorerShift, 1); break;
    case ExplorerKey::B: s.explorerShift = WrapAdd(s.explorerShift, 1); break;
    default: return;
  }
  DrawModePattern(s.mode);
}

void TreeKey(ExplorerKey key) {
  TreeParamsRecord& t = TreeParams;
  switch (key) {
    case ExplorerKey::Up:
      if (t.explorerTrunkLength <= kLongestTrunk - kTrunkStep) t.explorerTrunkLength += kTrunkStep;
      break;
    case ExplorerKey::Down:
      if (t.explorerTrunkLength > kTrunkStep) t.explorerTrunkLength -= kTrunkStep;
      break;
    case ExplorerKey::Left: t.branchAngle = WrapSub(t.branchAngle, kAngleStep); break;
    case ExplorerKey::Right: t.branchAngle = WrapAdd(t.branchAngle, kAngleStep); break;
    case ExplorerKey::A:
      t.minBranchLength = t.minBranchLength < kMinimumSteps ? t.minBranchLength + 1 : kMinimumJump;
      break;
    case ExplorerKey::B:
      if (t.minBranchLength > 1) --t.minBranchLength;
      break;
    default: break;
  }
}

}  // namespace

void PrepareExplorer() { InitSurface(&ExplorerState.explorerSurface); }

void HandleExplorerKey(HWND window, int16_t key) {
  const ExplorerKey which = Classify(key);
  if (which == ExplorerKey::None) return;
  if (which == ExplorerKey::C) {
    StepMode(window);
  } else if (PatternMode(ExplorerState.mode)) {
    PatternKey(which);
  } else if (ExplorerState.mode == ModeTree) {
    TreeKey(which);
  }
}

void ExplorerTick() {
  ExplorerStateRecord& s = ExplorerState;
  // Timer 101 runs exactly while the tree is shown; a tick outside the tree mode (a stray one left in
  // the queue, or one of the 3D test's timer after it stopped routing) must not paint over the window.
  if (s.mode != ModeTree) return;
  uint16_t* pixels = LockSurface(&s.explorerSurface);
  // The background keeps drifting even on a tick with no frame buffer, as time goes on regardless.
  s.explorerX = WrapAdd(s.explorerX, 1);
  s.explorerY = WrapAdd(s.explorerY, 1);
  if (pixels == nullptr) return;
  DrawSquaresPatternAt(s.explorerX, s.explorerY, kBackgroundShift, pixels);
  DrawTree(TreeParams.explorerTrunkLength, kTreeAngle, s.treeBaseX, s.treeBaseY, &s.explorerSurface);
  UnlockSurface(&s.explorerSurface);
}
