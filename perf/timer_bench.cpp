// How many WM_TIMER messages a 1 ms timer delivers per second of the real clock when its handler is
// fast. The pump waits toward each deadline with the monotonic clock to well under a millisecond, so
// this should stay at or above 990 ticks/s (counter "ticks_per_s"); the 3D test's frame rate rests on it.
//
// Two settings: the pump on the calling thread (a thread-less device), and the device's own thread as
// the program runs it, timed with GetTickCount as the program would.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "timer_program.h"

namespace {

using timerprogram::MakeWindow;
using timerprogram::ticks;

void BM_TimerTicksOnCallingThread(benchmark::State& state) {
  double perSecond = 0;
  for (auto _ : state) {
    handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Real);
    HWND window = MakeWindow();
    ticks = 0;
    SetTimer(window, 102, 1, nullptr);
    const auto start = std::chrono::steady_clock::now();
    MSG msg{};
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1) && GetMessage(&msg, nullptr, 0, 0)) {
      DispatchMessage(&msg);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    KillTimer(window, 102);
    perSecond = ticks / seconds;
  }
  state.counters["ticks_per_s"] = perSecond;
}
BENCHMARK(BM_TimerTicksOnCallingThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int TimedProgram() { return timerprogram::CountTicks(1000); }

void BM_TimerTicksOnDeviceThread(benchmark::State& state) {
  double perSecond = 0;
  for (auto _ : state) {
    handheld::DeviceOptions options;
    options.singleInstance = false;
    std::string error;
    if (!handheld::StartDevice(options, {}, TimedProgram, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const int elapsedMs = handheld::JoinDevice();
    perSecond = elapsedMs > 0 ? ticks * 1000.0 / elapsedMs : 0;
  }
  state.counters["ticks_per_s"] = perSecond;
}
BENCHMARK(BM_TimerTicksOnDeviceThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
