// Surface drawing: colour packing, clipped single pixels and Bresenham lines.
//
// Pixels are addressed through DisplayInfo's pitches (bytes, halved by an arithmetic shift into 16-bit
// words), so every display layout works, negative pitches included. A Surface whose lock got no frame
// buffer (pixels == null) draws nothing: PutPixel is the one place every Surface pixel passes through,
// so the check lives there.
#include "gfx/surface.h"

#include "gfx/font.h"
#include "platform/gapi.h"
#include "platform/wrap.h"

Surface* InitSurface(Surface* surface) {
  // A display with neither format bit leaves MakeColor without effect; such a Surface draws with 0.
  surface->color = 0;
  surface->pixels = nullptr;
  MakeColor(surface, 255, 0, 0);
  BuildFont();
  return surface;
}

void MakeColor(Surface* surface, uint16_t red, uint16_t green, uint16_t blue) {
  // The components are deliberately not masked to their fields: callers pass 0..255 and the overlap is
  // part of the colours the tests show (255 blue spills into green, red keeps only its low bits).
  const uint32_t low = (blue & 0xFFu) | (static_cast<uint32_t>(green & 0xFFu) << 5);
  if (DisplayInfo.formatFlags & kfDirect565) {
    surface->color = static_cast<uint16_t>(low | (static_cast<uint32_t>(red) << 11));
  } else if (DisplayInfo.formatFlags & kfDirect555) {
    surface->color = static_cast<uint16_t>(low | (static_cast<uint32_t>(red) << 10));
  }
}

uint16_t* LockSurface(Surface* surface) {
  surface->pixels = static_cast<uint16_t*>(GXBeginDraw());
  return surface->pixels;
}

void UnlockSurface(Surface* /*surface*/) { GXEndDraw(); }

void PutPixel(Surface* surface, uint16_t x, uint16_t y) {
  if (surface->pixels == nullptr) return;
  if (x >= DisplayInfo.width || y >= DisplayInfo.height) return;
  const int32_t offset = WrapAdd(WrapMul(y, DisplayInfo.yPitch >> 1), WrapMul(x, DisplayInfo.xPitch >> 1));
  surface->pixels[offset] = surface->color;
}

void DrawLine(Surface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // PutPixel keeps the low 16 bits of each coordinate, exactly as a 32-bit caller's value is cut.
  WalkLine(x1, y1, x2, y2, [surface](int64_t x, int64_t y) {
    PutPixel(surface, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  });
}
