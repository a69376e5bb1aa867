// What the timings beside the scores cost the handheld's thread: the CPU-time readings of a timed
// stretch (ThreadCpuNs, two more readings inside the monotonic ones) and the frame timeline's record
// at every GXEndDraw (a reading of the device clock and a store into room reserved up front).
// Goals: a few ns per frame; the CPU-time readings under 1 % of the shortest timed stretch (the Mem.
// and CPU frame, about 0.24 ms on a fast host).
//
//   quorvane_perf --benchmark_filter='ThreadCpu|StretchWithCpu|DeviceClock|FrameRecord|EndDraw'
//
//   BM_ThreadCpuNs             one CPU-time reading
//   BM_RecordedStretchWithCpu  the six readings of a recorded stretch (TickCount, MonotonicNs,
//                              ThreadCpuNs, then back); counters "monotonic_ns" (the monotonic time of
//                              an empty stretch: what the harness adds inside the wall-time window) and
//                              "cpu_ns" (the CPU time of an empty stretch: the same inside the CPU window)
//   BM_DeviceClockReading      NowNs on the real clock: the reading a frame's record is made of
//   BM_FrameRecord             the record alone, on the real clock: NowNs and a push into reserved room
//   BM_EndDraw                 GXEndDraw as a test calls it, no front end listening, the record included
//
// Measured on the 2-core KVM guest we develop on (Xeon at 2.6 GHz, -O2), medians of 5 repetitions. The
// machine was shared (load average 13 to 18), so the wall times were inflated by waiting for a core;
// the CPU column is what the handheld's thread pays:
//   BM_RecordedStretch (before, for comparison)  86 ns CPU
//   BM_ThreadCpuNs                              212 ns CPU   (a system call: the thread's CPU clock
//                                                             has no vDSO path)
//   BM_RecordedStretchWithCpu                   500 ns CPU, cpu_ns 204
//   BM_DeviceClockReading                        20.0 ns CPU
//   BM_FrameRecord                               20.7 ns CPU
//   BM_EndDraw                                   23.3 ns CPU
// So the CPU-time readings add about 0.4 us to a stretch's wall-time window and 0.2 us to its CPU
// window: 0.17 % and 0.09 % of the shortest stretch (0.24 ms), under the 1 % asked. A frame's record is
// the device clock's reading (20 ns here; an atomic load on the virtual clock) and a store under 1 ns:
// 0.03 % of a Display test frame (about 60 us). Only a cheaper clock would bring it to a few ns.
#include <benchmark/benchmark.h>

#include <vector>

#include "handheld/clock.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "platform/services.h"

namespace {

void BM_ThreadCpuNs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ThreadCpuNs());
}
BENCHMARK(BM_ThreadCpuNs);

void BM_RecordedStretchWithCpu(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
  uint64_t monotonic = 0, cpu = 0;
  for (auto _ : state) {
    const uint32_t start = TickCount();
    const uint64_t startNs = MonotonicNs();
    const uint64_t startCpuNs = ThreadCpuNs();
    const uint64_t endCpuNs = ThreadCpuNs();
    const uint64_t endNs = MonotonicNs();
    const uint32_t elapsed = TickCount() - start;
    monotonic += endNs - startNs;
    cpu += endCpuNs - startCpuNs;
    benchmark::DoNotOptimize(elapsed);
  }
  state.counters["monotonic_ns"] = benchmark::Counter(static_cast<double>(monotonic), benchmark::Counter::kAvgIterations);
  state.counters["cpu_ns"] = benchmark::Counter(static_cast<double>(cpu), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecordedStretchWithCpu);

void BM_DeviceClockReading(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
  for (auto _ : state) benchmark::DoNotOptimize(handheld::NowNs());
}
BENCHMARK(BM_DeviceClockReading);

void BM_FrameRecord(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
  std::vector<uint64_t> presents;
  presents.reserve(handheld::kFrameTimelineCapacity);
  for (auto _ : state) {
    if (presents.size() < handheld::kFrameTimelineCapacity) {
      presents.push_back(handheld::NowNs());
    } else {
      presents.clear();
    }
  }
  benchmark::DoNotOptimize(presents.data());
}
BENCHMARK(BM_FrameRecord);

void BM_EndDraw(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
  uint64_t frames = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GXEndDraw());
    if (++frames % handheld::kFrameTimelineCapacity == 0) {
      state.PauseTiming();
      benchmark::DoNotOptimize(handheld::TakeFrameTimeline().presentNs.size());
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EndDraw);

}  // namespace
