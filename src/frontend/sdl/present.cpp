// Display-free pieces of the desktop window: viewport fitting, window-to-screen mapping and pixel
// widening. See present.h for the contract.
#include "frontend/sdl/present.h"

#include <algorithm>

namespace frontend {

using handheld::Key;
using handheld::kScreenHeight;
using handheld::kScreenWidth;

int PictureWidth(Turn turn) { return turn == Turn::None ? kScreenWidth : kScreenHeight; }
int PictureHeight(Turn turn) { return turn == Turn::None ? kScreenHeight : kScreenWidth; }

Viewport FitScreen(int outputWidth, int outputHeight, Turn turn) {
  Viewport view;
  view.turn = turn;
  if (outputWidth <= 0 || outputHeight <= 0) return view;
  const int pictureWidth = PictureWidth(turn), pictureHeight = PictureHeight(turn);
  int scale = std::min(outputWidth / pictureWidth, outputHeight / pictureHeight);
  if (scale >= 1) {
    view.scale = scale;
    view.width = pictureWidth * scale;
    view.height = pictureHeight * scale;
  } else {
    // Smaller than the picture: shrink, keeping its proportions. Compare in 64 bits to stay clear of
    // overflow.
    if (int64_t(outputWidth) * pictureHeight <= int64_t(outputHeight) * pictureWidth) {
      view.width = outputWidth;
      view.height = std::max(1, int(int64_t(outputWidth) * pictureHeight / pictureWidth));
    } else {
      view.height = outputHeight;
      view.width = std::max(1, int(int64_t(outputHeight) * pictureWidth / pictureHeight));
    }
  }
  view.x = (outputWidth - view.width) / 2;
  view.y = (outputHeight - view.height) / 2;
  return view;
}

bool WindowToScreen(const Viewport& view, int x, int y, int* screenX, int* screenY) {
  if (view.width <= 0 || view.height <= 0) return false;
  if (x < view.x || y < view.y || x >= view.x + view.width || y >= view.y + view.height) return false;
  // The picture's pixel, then the screen's.
  const int u = int(int64_t(x - view.x) * PictureWidth(view.turn) / view.width);
  const int v = int(int64_t(y - view.y) * PictureHeight(view.turn) / view.height);
  switch (view.turn) {
    case Turn::None: *screenX = u; *screenY = v; break;
    case Turn::Right: *screenX = v; *screenY = kScreenHeight - 1 - u; break;
    case Turn::Left: *screenX = kScreenWidth - 1 - v; *screenY = u; break;
  }
  return true;
}

void TurnScreen(const uint16_t* screen, uint16_t* picture, Turn turn) {
  // Picture pixel (u, v) of a turn to the right shows screen pixel (v, 319 - u); to the left (239 - v, u).
  const int width = PictureWidth(turn);
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t* row = screen + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      switch (turn) {
        case Turn::None: picture[y * width + x] = row[x]; break;
        case Turn::Right: picture[x * width + (kScreenHeight - 1 - y)] = row[x]; break;
        case Turn::Left: picture[(kScreenWidth - 1 - x) * width + y] = row[x]; break;
      }
    }
  }
}

Key TurnArrow(Key key, Turn turn) {
  // Turned right, the screen's up points to the person's right: the person's up is the screen's left.
  constexpr Key kRight[] = {Key::Left, Key::Right, Key::Down, Key::Up};  // for Up, Down, Left, Right
  constexpr Key kLeft[] = {Key::Right, Key::Left, Key::Up, Key::Down};
  if (turn == Turn::None || static_cast<int>(key) > static_cast<int>(Key::Right)) return key;
  return (turn == Turn::Right ? kRight : kLeft)[static_cast<int>(key)];
}

// Plain arithmetic per pixel, which vector code does four times faster than a scalar loop and twice as
// fast as a table (perf/present_bench.cpp). GCC vectorises at -O2 only when asked; clang always does.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void WidenScreen(const uint16_t* __restrict screen, uint32_t* __restrict out, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i) {
    out[i] = Widen565(screen[i]);
  }
}

}  // namespace frontend
