// Surface: the pen through which text, the fractal tree, the snapshot and the tests' own screens draw
// into the frame buffer, pixel by pixel, clipped to the screen.
#pragma once
#include <cstdint>

struct Surface {
  uint16_t color;     // pixel value in the display's format; every pixel drawn gets it
  uint16_t* pixels;   // pixel (0, 0) as the last LockSurface got it; valid until UnlockSurface
};

Surface* InitSurface(Surface* surface);                 // red, and the font built
void MakeColor(Surface* surface, uint16_t red, uint16_t green, uint16_t blue);
uint16_t* LockSurface(Surface* surface);                // GXBeginDraw; may be null
void UnlockSurface(Surface* surface);                   // GXEndDraw
void PutPixel(Surface* surface, uint16_t x, uint16_t y);
void DrawLine(Surface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The points of DrawLine's integer Bresenham line, in drawing order, each passed to plot(x, y).
// The major axis is y only when |dy| > |dx|; the walk runs from the smaller major coordinate (from
// (x1, y1) for a single point), so both directions give the same points in the same order; both
// endpoints are included and a tie (d = 0) moves the minor coordinate. Computed in 64 bits so that no
// delta of two 32-bit coordinates overflows.
template <typename Plot>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot plot) {
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  const bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  int64_t major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
  int64_t major2 = steep ? y2 : x2, minor2 = steep ? x2 : y2;
  if (major2 < major1) {
    const int64_t m = major1, n = minor1;
    major1 = major2;
    minor1 = minor2;
    major2 = m;
    minor2 = n;
  }
  const int64_t majorDelta = major2 - major1;
  const int64_t minorDelta = minor2 >= minor1 ? minor2 - minor1 : minor1 - minor2;
  const int64_t minorStep = minor2 > minor1 ? 1 : -1;
  int64_t d = 2 * minorDelta - majorDelta;
  int64_t major = major1, minor = minor1;
  steep ? plot(minor, major) : plot(major, minor);
  while (major < major2) {
    ++major;
    if (d >= 0) {
      minor += minorStep;
      d += 2 * (minorDelta - majorDelta);
    } else {
      d += 2 * minorDelta;
    }
    steep ? plot(minor, major) : plot(major, minor);
  }
}
