// The canvas's block operations: creation, clear to 0x6464, copy to the frame buffer.
#include "engine3d/canvas.h"

#include <cstdlib>
#include <cstring>

// Fills in memory the caller has already allocated and returns the same pointer; clearing and
// presenting do nothing until the caller sets backBuffer.
Canvas* CreateCanvas(Canvas* canvas) {
  canvas->backBuffer = nullptr;
  canvas->depthBuffer = static_cast<uint16_t*>(std::malloc(kCanvasBytes));
  for (int i = 0; i < kCanvasRows; ++i) {
    // 319 x 1024 = 326656; the row's range starts inverted, minimum above maximum, so it spans no
    // column.
    canvas->rowMinX[i] = 326656;  // 319.0
    canvas->rowMaxX[i] = 0;
  }
  return canvas;
}

void ClearCanvas(Canvas* canvas) {
  // memset repeats a single byte, so the fill value must have equal high and low bytes.
  if (canvas->backBuffer != nullptr) std::memset(canvas->backBuffer, kClearByte, kCanvasBytes);
}

void PresentCanvas(Canvas* canvas, uint16_t* destination) { PresentCanvasPart(canvas, destination, kCanvasPixels); }

void PresentCanvasPart(Canvas* canvas, uint16_t* destination, int32_t pixels) {
  if (canvas->backBuffer == nullptr || destination == nullptr || pixels <= 0) return;
  // Caps the read at the back buffer's end; the destination's size remains the caller's duty.
  if (pixels > kCanvasPixels) pixels = kCanvasPixels;
  std::memcpy(destination, canvas->backBuffer, static_cast<size_t>(pixels) * 2);
}
