// Drawing of the window system into the frame buffer: rectangles, lines, alpha-blended pixels and
// bitmaps, all in RGB565 and screen coordinates, clipped.
//
// Contract:
// - RECTs are half open: left/top inclusive, right/bottom exclusive.
// - A Clip is where a window may paint: its bounds, minus the screen areas of whatever lies above it
//   (windows higher in the z-order, the task bar). Writes outside are dropped.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/resources.h"
#include "platform/wince.h"

namespace handheld {

struct Clip {
  RECT bounds{0, 0, 0, 0};
  std::vector<RECT> covered;
};
Clip ScreenClip();

constexpr uint16_t Rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint16_t kWhite = 0xFFFF, kBlack = 0x0000;
// The shell's title colours: the task bar's gradient and the captions of boxes and dialogs.
constexpr uint16_t kShellBlue = Rgb(24, 72, 172), kShellNavy = Rgb(0, 30, 104);

RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);
bool Contains(const RECT& r, int x, int y);
RECT Offset(const RECT& r, int dx, int dy);

bool Visible(const Clip& clip, int x, int y);
void PaintPixel(const Clip& clip, int x, int y, uint16_t color);
// alpha 0..255: 0 keeps the pixel, 255 replaces it.
void BlendPixel(const Clip& clip, int x, int y, uint16_t color, unsigned alpha);
void FillRect(const Clip& clip, const RECT& r, uint16_t color);
void FrameRect(const Clip& clip, const RECT& r, uint16_t color);
void HorizontalLine(const Clip& clip, int x1, int x2, int y, uint16_t color);  // x1 .. x2-1
// Rows blended from `top` colour to `bottom` colour.
void FillGradient(const Clip& clip, const RECT& r, uint16_t top, uint16_t bottom);
// A palette bitmap at its natural size with its top-left at (x, y).
void DrawBitmap(const Clip& clip, int x, int y, const BitmapResource& bitmap);

}  // namespace handheld
