// One frame of each pattern generator and one summary frame on the thread-less device, next to a
// plain memset of the 153,600-byte frame buffer (the floor any full-screen writer has to pay), and
// the harness's own cost per frame: GXBeginDraw + GXEndDraw with nothing drawn, and the squares frame
// with and without its own lock (DrawSquaresPattern against DrawSquaresPatternAt on a held frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/tests2d.h"
#include "gfx/surface.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"

namespace {

void Device() { handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Virtual); }

void BM_MemsetFrame(benchmark::State& state) {
  std::vector<uint16_t> frame(240 * 320);
  for (auto _ : state) {
    std::memset(frame.data(), static_cast<int>(state.iterations() & 0xFF), frame.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetFrame);

void BM_LockAndRelease(benchmark::State& state) {
  Device();
  for (auto _ : state) {
    benchmark::DoNotOptimize(GXBeginDraw());
    GXEndDraw();
  }
}
BENCHMARK(BM_LockAndRelease);

// Arguments as the tests use them: Display (shift 0 .. 15), Integer (shift -4), Float (shift 5).
void BM_XorFrame(benchmark::State& state) {
  Device();
  for (auto _ : state) DrawXorPattern(606, 300, 3);
}
BENCHMARK(BM_XorFrame);

void BM_ProductFrame(benchmark::State& state) {
  Device();
  for (auto _ : state) DrawProductPattern(-120, -160, 2);
}
BENCHMARK(BM_ProductFrame);

void BM_SquaresFrame(benchmark::State& state) {
  Device();
  for (auto _ : state) DrawSquaresPattern(606, -102, -4);
}
BENCHMARK(BM_SquaresFrame);

void BM_SquaresFrameOnHeldLock(benchmark::State& state) {
  Device();
  uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
  for (auto _ : state) {
    DrawSquaresPatternAt(606, -102, -4, pixels);
    benchmark::ClobberMemory();
  }
  GXEndDraw();
}
BENCHMARK(BM_SquaresFrameOnHeldLock);

void BM_FloatFrame(benchmark::State& state) {
  Device();
  for (auto _ : state) DrawFloatPattern(0, 0, 5);
}
BENCHMARK(BM_FloatFrame);

void BM_RingBand(benchmark::State& state) {
  Device();
  uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
  for (auto _ : state) {
    DrawRingBand(-120, -160, -10, pixels, 0);
    benchmark::ClobberMemory();
  }
  GXEndDraw();
}
BENCHMARK(BM_RingBand);

void BM_SummaryFrame(benchmark::State& state) {
  Device();
  Surface surface;
  InitSurface(&surface);
  char lines[kSummaryLines][kTextSlotSize];
  FormSummaryLines(lines);
  for (auto _ : state) DrawSummaryFrame(&surface, lines, kSummaryFrames - 1);
}
BENCHMARK(BM_SummaryFrame);

void BM_RealFloatLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunRealFloatLoop(5000.0));
}
BENCHMARK(BM_RealFloatLoop)->Unit(benchmark::kMillisecond);

}  // namespace
