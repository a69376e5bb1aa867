// What handing one frame to a front end costs the handheld's thread, per display profile: before, the
// whole screen converted pixel by pixel through the pitches into a newly allocated screen-order vector
// on the handheld's thread (ReadScreen, as it was); now, a plain copy of the raw buffer and its
// profile into a buffer made once (RawFrame::CopyFrom), with the conversion done by the front end on
// its own thread (ConvertFrame, measured apart).
//
//   quorvane_perf --benchmark_filter=HandOff
#include <benchmark/benchmark.h>

#include "handheld/device.h"
#include "handheld/display.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"

namespace {

const char* const kProfiles[] = {"portrait565", "portrait555", "rotated565"};

void Device(const benchmark::State& state) {
  handheld::MakeDeviceForTests(kProfiles[state.range(0)], handheld::ClockKind::Virtual);
  auto* base = static_cast<uint16_t*>(GXBeginDraw());
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 240; ++x) base[y * (DisplayInfo.yPitch >> 1) + x * (DisplayInfo.xPitch >> 1)] = uint16_t(x * 7 + y);
  }
}

// The conversion as the handheld's thread did it at every frame handed over, kept here to compare.
handheld::Screen ReadScreenAsItWas() {
  handheld::Screen screen(handheld::kScreenPixels);
  const bool is555 = (handheld::ActiveProfile().formatFlags & kfDirect555) != 0;
  const uint16_t* words = handheld::FrameWords();
  for (int y = 0; y < handheld::kScreenHeight; ++y) {
    for (int x = 0; x < handheld::kScreenWidth; ++x) {
      const uint16_t raw = words[handheld::PixelIndex(x, y)];
      uint16_t pixel = raw;
      if (is555) {
        const uint16_t g5 = (raw >> 5) & 0x1F;
        pixel = static_cast<uint16_t>(((raw & 0x7C00) << 1) | (((g5 << 1) | (g5 >> 4)) << 5) | (raw & 0x1F));
      }
      screen[static_cast<size_t>(y) * handheld::kScreenWidth + x] = pixel;
    }
  }
  return screen;
}

void BM_HandOffBefore(benchmark::State& state) {
  Device(state);
  for (auto _ : state) {
    handheld::Screen screen = ReadScreenAsItWas();
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetLabel(kProfiles[state.range(0)]);
}
BENCHMARK(BM_HandOffBefore)->DenseRange(0, 2);

void BM_HandOffNow(benchmark::State& state) {
  Device(state);
  handheld::RawFrame frame;
  for (auto _ : state) {
    frame.CopyFrom(handheld::CurrentFrame());
    benchmark::DoNotOptimize(frame.words.data());
  }
  state.SetLabel(kProfiles[state.range(0)]);
}
BENCHMARK(BM_HandOffNow)->DenseRange(0, 2);

// The front end's side: screen order and RGB565, into a screen made once.
void BM_HandOffFrontEndConversion(benchmark::State& state) {
  Device(state);
  handheld::RawFrame frame;
  frame.CopyFrom(handheld::CurrentFrame());
  handheld::Screen screen;
  for (auto _ : state) {
    handheld::ConvertFrame(frame, &screen);
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetLabel(kProfiles[state.range(0)]);
}
BENCHMARK(BM_HandOffFrontEndConversion)->DenseRange(0, 2);

}  // namespace
