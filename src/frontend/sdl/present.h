// The parts of the desktop window that need no display, kept apart so that tests and the present
// benchmark can reach them: where the 240 x 320 screen sits in a window of any size, how a window
// pixel maps back to a screen pixel, and the widening of RGB565 to 32-bit pixels. (F12's numbered
// screenshot files are png_writer.h's WriteNumberedPng.)
//
// Units: every size and position is in output pixels of the window (what the renderer draws into);
// screen pixels are the handheld's, 0..239 x 0..319.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/png_writer.h"

namespace frontend {

// The screen's place in the window: a whole-number scale, centred, black bars around it. When the
// window is smaller than the screen itself (a tiny full-screen display) the picture is shrunk to fit
// with its proportions kept, and `scale` is 0.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  int scale = 0;
};
Viewport FitScreen(int outputWidth, int outputHeight);

// The screen pixel under output pixel (x, y); false when (x, y) lies in the bars.
bool WindowToScreen(const Viewport& view, int x, int y, int* screenX, int* screenY);

// RGB565 to 0xFFRRGGBB through the PNG screenshots' widening, so that a window at scale 1 shows exactly
// the pixels of a screenshot.
constexpr uint32_t Widen565(uint16_t pixel) {
  const Rgb8 c = WidenRgb565(pixel);
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}
void WidenScreen(const uint16_t* screen, uint32_t* out, size_t pixels);

}  // namespace frontend
