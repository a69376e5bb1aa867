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

namespace {

std::atomic<int> ticks{0};

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    ticks++;
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = u"TimerBench";
  RegisterClass(&wc);
  return CreateWindowEx(0, u"TimerBench", u"Timer bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
}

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

int TimedProgram() {
  HWND window = MakeWindow();
  if (window == nullptr) return 1;
  ticks = 0;
  SetTimer(window, 102, 1, nullptr);
  const DWORD start = GetTickCount();
  MSG msg{};
  while (GetTickCount() - start < 1000 && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return static_cast<int>(GetTickCount() - start);
}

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
