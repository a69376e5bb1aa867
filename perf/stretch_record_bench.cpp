// What recording a timed stretch costs the stretch. A test reads TickCount, then MonotonicNs; after its
// work MonotonicNs, then TickCount; StoreRate runs after the stretch. So the tick-timed window holds
// two MonotonicNs readings more than before, and the monotonic window holds about one reading's worth
// of its own calls. Compare both with the shortest real stretch (the Mem. and CPU frame, about 0.25 ms
// on a fast host; Real Float's loop, about 1.4 ms): the harness must stay under 2 % of it.
//
//   BM_TickReadingsOnly        the two TickCount readings alone (the stretch as the system times it)
//   BM_RecordedStretch         the four readings of a recorded stretch; counter "monotonic_ns" is the
//                              monotonic time of an empty stretch, i.e. the harness inside that window
//   BM_StoreRate               text and record after the stretch (outside it)
#include <benchmark/benchmark.h>

#include "bench/results.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/services.h"

namespace {

void BM_TickReadingsOnly(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
  for (auto _ : state) {
    const uint32_t start = TickCount();
    benchmark::DoNotOptimize(TickCount() - start);
  }
}
BENCHMARK(BM_TickReadingsOnly);

void BM_RecordedStretch(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
  uint64_t monotonic = 0;
  for (auto _ : state) {
    const uint32_t start = TickCount();
    const uint64_t startNs = MonotonicNs();
    const uint64_t endNs = MonotonicNs();
    const uint32_t elapsed = TickCount() - start;
    monotonic += endNs - startNs;
    benchmark::DoNotOptimize(elapsed);
  }
  state.counters["monotonic_ns"] =
      benchmark::Counter(static_cast<double>(monotonic), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecordedStretch);

void BM_StoreRate(benchmark::State& state) {
  uint32_t ticks = 0;
  for (auto _ : state) {
    StoreRate(SlotDisplay, "%.2f fps", {367.0, TickUnit::Second, ++ticks, 1000000});
    benchmark::DoNotOptimize(ResultTable[SlotDisplay][0]);
  }
  ResetResultTable();
}
BENCHMARK(BM_StoreRate);

}  // namespace
