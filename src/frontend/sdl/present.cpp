// Display-free pieces of the desktop window: viewport fitting, window-to-screen mapping and pixel
// widening. See present.h for the contract.
#include "frontend/sdl/present.h"

#include <algorithm>

#include "handheld/device.h"

namespace frontend {

using handheld::kScreenHeight;
using handheld::kScreenWidth;

Viewport FitScreen(int outputWidth, int outputHeight) {
  Viewport view;
  if (outputWidth <= 0 || outputHeight <= 0) return view;
  int scale = std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight);
  if (scale >= 1) {
    view.scale = scale;
    view.width = kScreenWidth * scale;
    view.height = kScreenHeight * scale;
  } else {
    // Smaller than the screen: shrink, keeping 3:4. Compare in 64 bits to stay clear of overflow.
    if (int64_t(outputWidth) * kScreenHeight <= int64_t(outputHeight) * kScreenWidth) {
      view.width = outputWidth;
      view.height = std::max(1, int(int64_t(outputWidth) * kScreenHeight / kScreenWidth));
    } else {
      view.height = outputHeight;
      view.width = std::max(1, int(int64_t(outputHeight) * kScreenWidth / kScreenHeight));
    }
  }
  view.x = (outputWidth - view.width) / 2;
  view.y = (outputHeight - view.height) / 2;
  return view;
}

bool WindowToScreen(const Viewport& view, int x, int y, int* screenX, int* screenY) {
  if (view.width <= 0 || view.height <= 0) return false;
  if (x < view.x || y < view.y || x >= view.x + view.width || y >= view.y + view.height) return false;
  *screenX = int(int64_t(x - view.x) * kScreenWidth / view.width);
  *screenY = int(int64_t(y - view.y) * kScreenHeight / view.height);
  return true;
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
