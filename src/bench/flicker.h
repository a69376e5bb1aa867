// The Flicker test's animation, frame by frame: the fractal tree over the squares background, in five
// phases of 61, 121, 259, 118 and 62 frames. RunFlickerTest (bench/tests2d.h) drives it between its
// two message boxes and two tick readings; the pieces are public so that one frame can be measured
// and the ping-pong checked on its own.
#pragma once
#include <cstdint>
#include "gfx/surface.h"

constexpr int32_t kFlickerFrames = 621;

// The run's own state; TreeParams carries branchAngle and minBranchLength.
struct FlickerAnimation {
  int32_t frame;     // the next frame to draw, 0..kFlickerFrames
  int32_t red;       // red component of the ping-pong's next colour
  bool rising;       // the ping-pong's direction: true while minBranchLength climbs
  int32_t originX;   // background pattern origin
  int32_t originY;
};

// Sets up frame 0: the animation record, TreeParams.branchAngle 0, the Surface's colour red 255.
// minBranchLength is the caller's (the test sets it to 1 before its first message box).
void StartFlickerAnimation(FlickerAnimation* animation, Surface* surface);

// One step of the ping-pong of phases 3 and 4: the Surface takes the current red, then
// minBranchLength and red move one step (red + minBranchLength stays constant).
void StepFlickerPingPong(FlickerAnimation* animation, Surface* surface);

// Draws the next frame (lock, background, tree, unlock) and moves the animation on. A frame whose lock
// gives no address draws nothing but still advances, so the run always has kFlickerFrames frames.
// Returns false once all frames are drawn.
bool DrawFlickerFrame(FlickerAnimation* animation, Surface* surface);

// Stores the Flicker slot's text and record for the 621 frames over elapsedMs milliseconds, timed in
// whole seconds (elapsedNs on the monotonic clock and cpuNs of the thread's CPU time beside them). Under
// one whole second the rate of one second is shown as a lower bound: ">621.00 fps No Flick".
void StoreFlickerScore(uint32_t elapsedMs, uint64_t elapsedNs, uint64_t cpuNs, bool flickers);
