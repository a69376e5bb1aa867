// Clipped drawing primitives of the window system.
#include "handheld/canvas.h"

#include <algorithm>

#include "handheld/device.h"
#include "handheld/display.h"

namespace handheld {
namespace {

// Scaling by 255/31 makes a full field exactly 255, and Rgb's shift gets the same field back: 16
// becomes 131, and 131 >> 3 is 16 again. Green does the same with 63 and a shift of 2.
unsigned Red(uint16_t c) { return ((c >> 11) & 0x1F) * 255 / 31; }
unsigned Green(uint16_t c) { return ((c >> 5) & 0x3F) * 255 / 63; }
unsigned Blue(uint16_t c) { return (c & 0x1F) * 255 / 31; }
// Weighted mean of a and b; the 127 rounds to nearest instead of down. alpha must not exceed 255,
// or the unsigned 255 - alpha wraps.
unsigned Mix(unsigned a, unsigned b, unsigned alpha) { return (a * (255 - alpha) + b * alpha + 127) / 255; }

}  // namespace

Clip ScreenClip() {
  Clip clip;
  clip.bounds = RECT{0, 0, kScreenWidth, kScreenHeight};
  return clip;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give an inverted result here, turned into the one all-zero form.
  if (IsEmpty(r)) return RECT{0, 0, 0, 0};
  return r;
}

// An empty operand is ignored, since its coordinates would stretch the result: {0, 0, 0, 0} joined
// with {50, 50, 60, 60} would otherwise reach the origin.
RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool Visible(const Clip& clip, int x, int y) {
  if (!Contains(clip.bounds, x, y)) return false;
  for (const RECT& c : clip.covered) {
    if (Contains(c, x, y)) return false;
  }
  return true;
}

void PaintPixel(const Clip& clip, int x, int y, uint16_t color) {
  if (Visible(clip, x, y)) PutScreenPixel(x, y, color);
}

void BlendPixel(const Clip& clip, int x, int y, uint16_t color, unsigned alpha) {
  if (alpha == 0 || !Visible(clip, x, y)) return;
  // Besides saving the read of the old pixel, this keeps larger alphas away from Mix.
  if (alpha >= 255) {
    PutScreenPixel(x, y, color);
    return;
  }
  const uint16_t under = GetScreenPixel(x, y);
  PutScreenPixel(x, y, Rgb(Mix(Red(under), Red(color), alpha), Mix(Green(under), Green(color), alpha),
                           Mix(Blue(under), Blue(color), alpha)));
}

void FillRect(const Clip& clip, const RECT& r, uint16_t color) {
  // Cutting to the bounds first keeps a huge rectangle from costing a loop over pixels outside
  // them; the covered areas are still tested per pixel.
  const RECT area = Intersect(r, clip.bounds);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) PaintPixel(clip, x, y, color);
  }
}

void HorizontalLine(const Clip& clip, int x1, int x2, int y, uint16_t color) {
  FillRect(clip, RECT{x1, y, x2, y + 1}, color);
}

void FrameRect(const Clip& clip, const RECT& r, uint16_t color) {
  // Without this a rectangle of zero width but some height would still get its one-pixel side
  // columns.
  if (IsEmpty(r)) return;
  HorizontalLine(clip, r.left, r.right, r.top, color);
  HorizontalLine(clip, r.left, r.right, r.bottom - 1, color);
  FillRect(clip, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  FillRect(clip, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

void FillGradient(const Clip& clip, const RECT& r, uint16_t top, uint16_t bottom) {
  // Divides by the rows after the first, so the last row reaches alpha 255: with 20 rows, 19 * 255
  // / 19. The minimum of 1 avoids dividing by zero for a single row, which gets the top colour.
  const int rows = std::max(1, r.bottom - r.top - 1);
  for (int y = r.top; y < r.bottom; ++y) {
    const auto alpha = static_cast<unsigned>((y - r.top) * 255 / rows);
    const uint16_t c = Rgb(Mix(Red(top), Red(bottom), alpha), Mix(Green(top), Green(bottom), alpha),
                           Mix(Blue(top), Blue(bottom), alpha));
    HorizontalLine(clip, r.left, r.right, y, c);
  }
}

void DrawBitmap(const Clip& clip, int x, int y, const BitmapResource& bitmap) {
  if (bitmap.indexes == nullptr || bitmap.palette == nullptr) return;
  for (int row = 0; row < bitmap.height; ++row) {
    for (int col = 0; col < bitmap.width; ++col) {
      const uint8_t index = bitmap.indexes[static_cast<size_t>(row) * static_cast<size_t>(bitmap.width) + col];
      // An index past the palette leaves the pixel below as it is.
      if (index >= bitmap.paletteSize) continue;
      const uint32_t rgb = bitmap.palette[index];
      PaintPixel(clip, x + col, y + row, Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
  }
}

}  // namespace handheld
