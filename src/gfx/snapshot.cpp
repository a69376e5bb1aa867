// The screen snapshot: one copy of the frame buffer, taken by the first SaveOrRestoreScreen of the
// run and put back by every later call; never refreshed, kept until the process ends.
//
// The copy is stored in screen order (pixel (x, y) at y * width + x), not in the frame buffer's own
// layout: with a negative x pitch most frame-buffer offsets are negative and would fall before the
// copy's start, and screen order is safe for every layout while restoring exactly the pixels saved.
// It is width * height words; a frame buffer that cannot be locked, or a copy that cannot be
// allocated, leaves the call without effect (the next call tries to save again). A copy that cannot
// be allocated is reported (ReportOutOfMemory): the screen a test gives back would not be the saved one.
//
// CopyRect moves a rectangle between two buffers laid out like the frame buffer (DisplayInfo's pitches).
#include "gfx/snapshot.h"
#include "gfx/test_hooks.h"

#include <cstddef>
#include <memory>
#include <new>

#include "gfx/surface.h"
#include "platform/gapi.h"
#include "platform/services.h"
#include "platform/wrap.h"

namespace {

struct ScreenSnapshotRecord {
  std::unique_ptr<uint16_t[]> pixels;  // screen order; null until the first successful save
  uint32_t width = 0;
  uint32_t height = 0;
};
ScreenSnapshotRecord ScreenSnapshot;

// Word offset of pixel (x, y) in a buffer laid out like the frame buffer.
int32_t FrameOffset(int32_t x, int32_t y) {
  return WrapAdd(WrapMul(y, DisplayInfo.yPitch >> 1), WrapMul(x, DisplayInfo.xPitch >> 1));
}

}  // namespace

void SaveOrRestoreScreen() {
  Surface surface;
  InitSurface(&surface);
  uint16_t* frame = LockSurface(&surface);
  if (frame != nullptr) {
    if (!ScreenSnapshot.pixels) {
      const uint32_t width = DisplayInfo.width, height = DisplayInfo.height;
      ScreenSnapshot.pixels.reset(new (std::nothrow) uint16_t[size_t{width} * height + 1]);
      if (!ScreenSnapshot.pixels) ReportOutOfMemory(u"saving the screen");
      if (ScreenSnapshot.pixels) {
        ScreenSnapshot.width = width;
        ScreenSnapshot.height = height;
        for (uint32_t y = 0; y < height; ++y)
          for (uint32_t x = 0; x < width; ++x)
            ScreenSnapshot.pixels[size_t{y} * width + x] = frame[FrameOffset(static_cast<int32_t>(x), static_cast<int32_t>(y))];
      }
    } else {
      // Only the pixels that were saved are written back, whatever the display reports now.
      const uint32_t width = ScreenSnapshot.width < DisplayInfo.width ? ScreenSnapshot.width : DisplayInfo.width;
      const uint32_t height = ScreenSnapshot.height < DisplayInfo.height ? ScreenSnapshot.height : DisplayInfo.height;
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          frame[FrameOffset(static_cast<int32_t>(x), static_cast<int32_t>(y))] =
              ScreenSnapshot.pixels[size_t{y} * ScreenSnapshot.width + x];
    }
  }
  UnlockSurface(&surface);
}

void CopyRect(uint16_t* destination, const uint16_t* source, int32_t dx, int32_t dy, int32_t x0, int32_t y0,
              int32_t x1, int32_t y1) {
  if (destination == nullptr || source == nullptr) return;
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x) {
      const int32_t toX = WrapAdd(dx, static_cast<int32_t>(x));
      const int32_t toY = WrapAdd(dy, static_cast<int32_t>(y - y0));
      destination[FrameOffset(toX, toY)] = source[FrameOffset(static_cast<int32_t>(x), static_cast<int32_t>(y))];
    }
}

void ResetScreenSnapshotForTests() {
  ScreenSnapshot.pixels.reset();
  ScreenSnapshot.width = ScreenSnapshot.height = 0;
}
