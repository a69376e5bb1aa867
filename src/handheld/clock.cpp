// Device time, GetTickCount and the high-resolution counter beside it, and the CPU time of the
// handheld's thread (ThreadCpuNs, platform/services.h).
#include "handheld/clock.h"

#include <ctime>

#include "handheld/device_state.h"
#include "handheld/test_hooks.h"
#include "platform/services.h"
#include "platform/wince.h"

namespace handheld {
namespace {

ClockState& Clock() { return Dev().clock; }

}  // namespace

ClockKind CurrentClockKind() { return Clock().kind; }

uint64_t NowNs() {
  ClockState& clock = Clock();
  if (clock.kind == ClockKind::Virtual) return clock.virtualNs;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - clock.start).count());
}

void SetVirtualNowNs(uint64_t ns) {
  std::atomic<uint64_t>& now = Clock().virtualNs;
  uint64_t current = now;
  while (ns > current && !now.compare_exchange_weak(current, ns)) {
  }
}

void AdvanceVirtualClockForTests(uint32_t ms) { Clock().virtualNs += uint64_t{ms} * kNsPerMs; }

}  // namespace handheld

DWORD GetTickCount() { return static_cast<uint32_t>(handheld::NowNs() / handheld::kNsPerMs); }

// Nanoseconds, so the frequency is 10^9 counts per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = static_cast<int64_t>(handheld::NowNs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

// The thread's own CPU clock, a system call of a few hundred nanoseconds (perf/timings_bench.cpp).
// A browser gives a worker no CPU clock of its own, so the web build has none to offer.
uint64_t ThreadCpuNs() {
#ifdef __EMSCRIPTEN__
  return kNoCpuTime;
#else
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0 || now.tv_sec < 0 || now.tv_nsec < 0) return kNoCpuTime;
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
#endif
}
