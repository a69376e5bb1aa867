// The 3D engine's render target and its triangle rasterizer.
//
// Back buffer: 76,800 RGB565 pixels in rows of `renderPitch` pixels (global, set by the 3D test), owned
// by the 3D test; the Canvas only points at it. Pixels are written only at columns 0 .. renderPitch - 1
// of rows 0 .. 76,800 / renderPitch - 1; a renderPitch of 0 or below draws nothing.
//
// DrawTexturedTriangle, all in Fixed (1024 = 1 pixel or 1 texel), wrapping 32-bit arithmetic:
// - corners ordered by screen y (three compare-exchanges, only a strictly greater y swaps);
// - fill rule: rows int(top y) .. int(bottom y) - 1, and on each row columns int(xLeft) .. int(xRight) - 1,
//   with the edges evaluated 1023/1024 of a pixel below the top of the row (pre-step);
// - u, v interpolated linearly in screen space with one pair of span gradients for the whole triangle;
//   texel (int(v) & 255) x 256 + (int(u) & 255): the texture wraps every 256 texels;
// - pixel = (texel + shade) & 0xFFFF; no depth test;
// - pixels outside the bound are skipped while u, v and the edges step exactly as if drawn.
// Slopes of far-off corners wrap like the handheld's 32-bit registers; the bound keeps every write
// inside the image. A face without texture or texels draws nothing.
#pragma once
#include <cstdint>
#include "engine3d/fixed.h"

struct Face;

constexpr int32_t kCanvasPixels = 76800;
constexpr int32_t kCanvasBytes = kCanvasPixels * 2;
constexpr int32_t kCanvasRows = 240;
constexpr uint8_t kClearByte = 0x64;  // every pixel becomes 0x6464

struct Canvas {
  uint16_t* backBuffer;    // not owned; set before each frame
  uint16_t* depthBuffer;   // 76,800 entries, owned, never used by the drawing; may be null
  Fixed rowMinX[kCanvasRows];
  Fixed rowMaxX[kCanvasRows];
  Fixed rowMinU[kCanvasRows];
  Fixed rowMaxU[kCanvasRows];
  Fixed rowMinV[kCanvasRows];
  Fixed rowMaxV[kCanvasRows];
  Fixed rowMinDepth[kCanvasRows];
  Fixed rowMaxDepth[kCanvasRows];
};

extern int32_t renderPitch;

Canvas* CreateCanvas(Canvas* canvas);
void ClearCanvas(Canvas* canvas);
// Copies the whole back buffer (153,600 bytes) to destination, which holds at least as many.
void PresentCanvas(Canvas* canvas, uint16_t* destination);
// The first `pixels` pixels of the back buffer only (0 .. 76,800), for frame buffers laid out otherwise.
void PresentCanvasPart(Canvas* canvas, uint16_t* destination, int32_t pixels);
void DrawTexturedTriangle(Canvas* canvas, const Face* face, uint16_t shade);
