// The page's 1 ms timer, measured (a benchmark of the web build, served at perf/timer-probe.html): the
// handheld's own timer counted on its thread for ?seconds=N (default 5) of its clock, exactly as
// perf/timer_bench.cpp's BM_TimerTicksOnDeviceThread counts it natively, so the two compare. Writes
// {"seconds", "ticks", "ticksPerSecond"} into the page's <pre id="results">.
//
// main() starts the measuring thread and returns at once: the browser's main thread must stay free
// (the device's waits and file calls need it).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "handheld/device.h"
#include "timer_program.h"

namespace {

DWORD seconds = 5;

int TimedProgram() { return timerprogram::CountTicks(seconds * 1000); }

void Measure() {
  handheld::DeviceOptions options;
  options.singleInstance = false;
  std::string error;
  char json[160];
  if (!handheld::StartDevice(options, {}, TimedProgram, &error)) {
    std::snprintf(json, sizeof json, "{\"error\": \"cannot start the device\"}");
  } else {
    const int elapsedMs = handheld::JoinDevice();
    const int ticks = timerprogram::ticks;
    std::snprintf(json, sizeof json, "{\"seconds\": %.3f, \"ticks\": %d, \"ticksPerSecond\": %.1f}", elapsedMs / 1000.0,
                  ticks, elapsedMs > 0 ? ticks * 1000.0 / elapsedMs : 0.0);
  }
  MAIN_THREAD_EM_ASM({ document.getElementById('results').textContent = UTF8ToString($0); }, json);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) seconds = static_cast<DWORD>(std::max(1, std::atoi(argv[1])));
  std::thread(Measure).detach();
  return 0;
}
