// The 3D test: the first frame, drawn inside the menu command, is timed alone for the Mem. and CPU
// score (on the program's first run it includes loading the mesh and the texture); then timer 102 at
// 1 ms drives 251 frames, and the tick after them stores the frame rate and gives the screen back.
//
// An elapsed time of 0 ms has no finite score: the slot then shows the lower bound that 1 ms would
// give, marked with '>' (">100000.0", ">251000.0 fps"). A part that could not be allocated is skipped
// from then on: without image or canvas nothing is rendered or copied, without mesh no model is drawn.
// Running out of memory for a part, or while loading the model (which then stays empty), is reported
// (ReportOutOfMemory), so that a run never passes off frames drawn without it as a result.
#include "bench/test3d.h"

#include <cstdlib>

#include "bench/results.h"
#include "bench/tests2d.h"
#include "engine3d/canvas.h"
#include "engine3d/fixed.h"
#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"
#include "engine3d/renderer.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "platform/gapi.h"
#include "platform/services.h"

Scene3DRecord Scene3D = {nullptr, nullptr, nullptr, {}, 0, true, 0, 0, 0, false};

namespace {

constexpr uint8_t kMadeImage = 1, kMadeCanvas = 2, kMadeMesh = 4, kMadeSurface = 8;
constexpr int32_t kTimerFrames = 251;
const char16_t kMeshPath[] = u"\\Program Files\\Quorvane\\bull.3ds";
const char16_t kLoadingMesh[] = u"loading \\Program Files\\Quorvane\\bull.3ds";
const char16_t kPreparingParts[] = u"preparing the 3D test";
// The monotonic and CPU-time readings beside Scene3D.startTick for the timer-driven frames.
uint64_t timerFramesStartNs = 0;
uint64_t timerFramesStartCpuNs = 0;

// How many pixels the frame buffer holds from pixel (0, 0) onward in memory, by DisplayInfo's layout.
// The off-screen image is copied in one block; on a layout whose (0, 0) is not the lowest address the
// block is cut there, so the copy never leaves the frame buffer.
int32_t FrameBufferPixelsForward() {
  const int64_t width = DisplayInfo.width, height = DisplayInfo.height;
  if (width <= 0 || height <= 0) return 0;
  const int64_t xStep = DisplayInfo.xPitch >> 1, yStep = DisplayInfo.yPitch >> 1;
  const int64_t farthest = (xStep > 0 ? xStep * (width - 1) : 0) + (yStep > 0 ? yStep * (height - 1) : 0);
  return farthest + 1 >= kCanvasPixels ? kCanvasPixels : static_cast<int32_t>(farthest + 1);
}

void CreateParts() {
  Scene3DRecord& s = Scene3D;
  if (!(s.createdParts & kMadeImage)) {
    s.createdParts |= kMadeImage;
    s.offscreen = static_cast<uint16_t*>(std::malloc(kCanvasBytes));
    if (s.offscreen == nullptr) ReportOutOfMemory(kPreparingParts);
  }
  if (!(s.createdParts & kMadeCanvas)) {
    s.createdParts |= kMadeCanvas;
    auto* canvas = static_cast<Canvas*>(std::malloc(sizeof(Canvas)));
    s.canvas = canvas == nullptr ? nullptr : CreateCanvas(canvas);
    if (canvas == nullptr) ReportOutOfMemory(kPreparingParts);
  }
  if (!(s.createdParts & kMadeMesh)) {
    s.createdParts |= kMadeMesh;
    s.mesh = static_cast<Mesh*>(std::malloc(sizeof(Mesh)));
    if (s.mesh != nullptr) InitMesh(s.mesh);
    if (s.mesh == nullptr) ReportOutOfMemory(kPreparingParts);
  }
  if (!(s.createdParts & kMadeSurface)) {
    s.createdParts |= kMadeSurface;
    InitSurface(&s.surface);
  }
}

}  // namespace

void Draw3DFrame() {
  Scene3DRecord& s = Scene3D;
  CreateParts();

  if (s.meshNeedsLoading) {
    const uint16_t* screen = LockSurface(&s.surface);
    MakeColor(&s.surface, 255, 0, 0);
    if (screen != nullptr) DrawString(&s.surface, "    Loading 3D Mesh....", 20, 90);
    UnlockSurface(&s.surface);
    MakeColor(&s.surface, 255, 255, 255);
    if (s.mesh != nullptr && LoadMesh(s.mesh, kMeshPath) == LoadStatus::OutOfMemory) ReportOutOfMemory(kLoadingMesh);
    s.meshNeedsLoading = false;
  }

  const bool canRender = s.offscreen != nullptr && s.canvas != nullptr;
  if (canRender) {
    s.canvas->backBuffer = s.offscreen;
    ClearCanvas(s.canvas);
    if (s.mesh != nullptr) {
      Matrix matrix;
      SetEulerRotation(&matrix, 196608, s.rotationAngle, 2048);
      AddTranslation(&matrix, 0, 227328, 1126400);
      TransformMesh(s.mesh, matrix);
      DrawMesh(s.mesh, s.canvas);
    }
  }

  s.rotationAngle = WrapAdd(s.rotationAngle, 1024);
  if (s.rotationAngle > 262144) s.rotationAngle = 0;

  uint16_t* screen = LockSurface(&s.surface);
  if (screen != nullptr) {
    if (canRender) PresentCanvasPart(s.canvas, screen, FrameBufferPixelsForward());
    DrawString(&s.surface, "3D Engine Powered By", 35, 10);
    DrawString(&s.surface, "Marrowick", 65, 25);
  }
  UnlockSurface(&s.surface);
}

void Start3DTest(HWND window) {
  OpenTimedTest(window);
  renderPitch = DisplayInfo.yPitch < 0 ? DisplayInfo.xPitch >> 1 : DisplayInfo.yPitch >> 1;

  Scene3D.startTick = TickCount();
  const uint64_t startNs = MonotonicNs();
  const uint64_t startCpuNs = ThreadCpuNs();
  Draw3DFrame();
  const uint64_t endCpuNs = ThreadCpuNs();
  const uint64_t endNs = MonotonicNs();
  const uint32_t elapsed = TickCount() - Scene3D.startTick;
  StoreRate(SlotMemCpu, "%.1f", {100000.0, TickUnit::Millisecond, elapsed, endNs - startNs,
                                      ElapsedCpuNs(startCpuNs, endCpuNs)});

  StartTimer(window, kTimer3D, 1);
  Scene3D.startTick = TickCount();
  timerFramesStartNs = MonotonicNs();
  timerFramesStartCpuNs = ThreadCpuNs();
  Scene3D.running = true;
}

void Step3DTest(HWND window) {
  if (Scene3D.frameCount < kTimerFrames) {
    Draw3DFrame();
    Scene3D.frameCount += 1;
    return;
  }
  Scene3D.running = false;
  StopTimer(window, kTimer3D);
  const uint64_t endCpuNs = ThreadCpuNs();
  const uint64_t endNs = MonotonicNs();
  const uint32_t elapsed = TickCount() - Scene3D.startTick;
  const double frames = static_cast<double>(Scene3D.frameCount);
  Scene3D.frameCount = 0;
  StoreRate(Slot3D, "%.1f fps", {frames, TickUnit::Second, elapsed, endNs - timerFramesStartNs,
                                ElapsedCpuNs(timerFramesStartCpuNs, endCpuNs)});
  CloseTimedTest(window);
}
