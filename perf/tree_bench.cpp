// Speed of the fractal tree's two animations on the emulated handheld (device on this thread, virtual
// clock): one Flicker frame, averaged over the whole 621-frame run, and one explorer tick of the tree
// mode as it starts (trunk 60, minimum branch length 8, branch angle 45) and at its most costly (the
// longest trunk the up key allows, 280, with the smallest minimum branch length, 1).
#include <benchmark/benchmark.h>

#include "bench/explorer.h"
#include "bench/flicker.h"
#include "bench/tree.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"

namespace {

void PrepareTree() {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Virtual);
  BuildSinTable();
  BuildCosTable();
}

void BM_FlickerFrame(benchmark::State& state) {
  PrepareTree();
  Surface surface{};
  InitSurface(&surface);
  FlickerAnimation animation{};
  auto restart = [&] {
    TreeParams.minBranchLength = 1;
    StartFlickerAnimation(&animation, &surface);
  };
  restart();
  for (auto _ : state) {
    if (!DrawFlickerFrame(&animation, &surface)) {
      restart();
      DrawFlickerFrame(&animation, &surface);
    }
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlickerFrame)->Unit(benchmark::kMicrosecond);

void BM_ExplorerTick(benchmark::State& state) {
  PrepareTree();
  PrepareExplorer();
  ExplorerState.mode = ModeTree;
  ExplorerState.treeBaseX = 120;
  ExplorerState.treeBaseY = 280;
  MakeColor(&ExplorerState.explorerSurface, 255, 200, 200);
  TreeParams = TreeParamsRecord{45, static_cast<int32_t>(state.range(1)), static_cast<int32_t>(state.range(0))};
  for (auto _ : state) ExplorerTick();
  ExplorerState.mode = ModeIdle;
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExplorerTick)->Args({60, 8})->Args({280, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
