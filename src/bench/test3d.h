// The 3D test driver: the first frame from the menu command, 251 more from timer ticks. It lives with
// the other tests; the engine it drives (engine3d/) knows nothing of tests or scores.
#pragma once
#include <cstdint>
#include "gfx/surface.h"
#include "platform/wince.h"

struct Canvas;
struct Mesh;

struct Scene3DRecord {
  uint16_t* offscreen;      // 76,800 pixels, made on the first frame, never freed
  Canvas* canvas;
  Mesh* mesh;
  Surface surface;          // loading text and credit lines
  uint8_t createdParts;     // 1 image, 2 canvas, 4 mesh, 8 surface
  bool meshNeedsLoading;
  int32_t rotationAngle;    // Fixed, 262,144 to the full turn
  int32_t frameCount;
  uint32_t startTick;
  bool running;             // the timer drives frames; ticks are routed by it
};
extern Scene3DRecord Scene3D;
extern int32_t renderPitch;

// The 3D test's timer: 1 ms, running from the first frame to the ending tick. Only its own ticks
// drive frames and count toward the frame rate.
constexpr UINT kTimer3D = 102;

void Start3DTest(HWND window);
void Step3DTest(HWND window);
void Draw3DFrame();
