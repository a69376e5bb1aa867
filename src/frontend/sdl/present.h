// The parts of the desktop window that need no display, kept apart so that tests and the present
// benchmark can reach them: where the 240 x 320 screen sits in a window of any size, turned or not,
// how a window pixel maps back to a screen pixel, the turned picture and arrows, and the widening of
// RGB565 to 32-bit pixels. (F12's numbered
// screenshot files are png_writer.h's WriteNumberedPng.)
//
// Units: every size and position is in output pixels of the window (what the renderer draws into);
// screen pixels are the handheld's, 0..239 x 0..319.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/png_writer.h"
#include "handheld/device.h"

namespace frontend {

// How the window shows the screen: upright, or turned a quarter clockwise (90) or anticlockwise (270)
// for a landscape display; turned, the picture is 320 wide and 240 high, and the screen's top is at its
// right (90) or left (270).
enum class Turn { None = 0, Right = 90, Left = 270 };
int PictureWidth(Turn turn);
int PictureHeight(Turn turn);

// The picture's place in the window: a whole-number scale (the largest that fits), centred, black bars
// around it. When the window is smaller than the picture itself (a tiny full-screen display) it is
// shrunk to fit with its proportions kept, and `scale` is 0.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  int scale = 0;
  Turn turn = Turn::None;
};
Viewport FitScreen(int outputWidth, int outputHeight, Turn turn = Turn::None);

// The screen pixel under output pixel (x, y), turned back; false when (x, y) lies in the bars.
bool WindowToScreen(const Viewport& view, int x, int y, int* screenX, int* screenY);

// The picture of `screen` (screen order, 240 x 320) as the window shows it: PictureWidth(turn) wide,
// row by row.
void TurnScreen(const uint16_t* screen, uint16_t* picture, Turn turn);

// An arrow as the person presses it, looking at the turned picture, to the screen's own direction,
// so that up on the picture is up for the person; other keys unchanged.
handheld::Key TurnArrow(handheld::Key key, Turn turn);

// RGB565 to 0xFFRRGGBB through the PNG screenshots' widening, so that a window at scale 1 shows exactly
// the pixels of a screenshot.
constexpr uint32_t Widen565(uint16_t pixel) {
  const Rgb8 c = WidenRgb565(pixel);
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}
void WidenScreen(const uint16_t* screen, uint32_t* out, size_t pixels);

}  // namespace frontend
