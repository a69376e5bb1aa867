// Device time, GetTickCount and the high-resolution counter beside it.
#include "handheld/clock.h"

#include <atomic>
#include <chrono>

#include "platform/wince.h"

namespace handheld {
namespace {

using Steady = std::chrono::steady_clock;

std::atomic<ClockKind> kind{ClockKind::Real};
Steady::time_point start = Steady::now();
std::atomic<uint64_t> virtualNs{0};

}  // namespace

void ResetClock(ClockKind newKind) {
  kind = newKind;
  start = Steady::now();
  virtualNs = 0;
}

ClockKind CurrentClockKind() { return kind; }

uint64_t NowNs() {
  if (kind == ClockKind::Virtual) return virtualNs;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - start).count());
}

void SetVirtualNowNs(uint64_t ns) {
  uint64_t current = virtualNs;
  while (ns > current && !virtualNs.compare_exchange_weak(current, ns)) {
  }
}

void AdvanceVirtualClockForTests(uint32_t ms) { virtualNs += uint64_t{ms} * kNsPerMs; }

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
