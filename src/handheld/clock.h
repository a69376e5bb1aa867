// The device clock: milliseconds since the device started, from the host's monotonic clock (real) or
// from a counter that moves only when told to (virtual, for deterministic runs of timers).
//
// Contract:
// - NowNs() is the device time in nanoseconds since start; the virtual clock counts whole
//   milliseconds (x 1e6). GetTickCount is NowNs() / 1e6, wrapped to 32 bits; QueryPerformanceCounter
//   is NowNs() itself (frequency 10^9), so a stretch timed by both agrees to within one tick.
// - The virtual time is written only by the handheld's thread (or the test thread) and by
//   AdvanceVirtualClockForTests; it is atomic so that other threads may read it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

#include "handheld/device.h"

namespace handheld {

// The clock's part of the device (device_state.h); it starts when the device is made.
struct ClockState {
  explicit ClockState(ClockKind clockKind) : kind(clockKind) {}
  const ClockKind kind;
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::atomic<uint64_t> virtualNs{0};
};

ClockKind CurrentClockKind();
uint64_t NowNs();
// Virtual clock only: moves the time forward to ns (never back).
void SetVirtualNowNs(uint64_t ns);

constexpr uint64_t kNsPerMs = 1000000;

}  // namespace handheld
