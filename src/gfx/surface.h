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
