// Device time, GetTickCount and the record of every tick the program read.
#include "handheld/clock.h"

#include "handheld/device_state.h"
#include "handheld/test_hooks.h"
#include "platform/wince.h"

namespace handheld {
namespace {

constexpr size_t kMaxReadings = size_t{1} << 20;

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

std::vector<TickReading> TakeTickReadings() {
  ClockState& clock = Clock();
  std::lock_guard<std::mutex> lock(clock.readingsMutex);
  std::vector<TickReading> taken(clock.readings.begin(), clock.readings.end());
  clock.readings.clear();
  return taken;
}

}  // namespace handheld

DWORD GetTickCount() {
  using namespace handheld;
  const uint64_t ns = NowNs();
  const auto tick = static_cast<uint32_t>(ns / kNsPerMs);
  ClockState& clock = Clock();
  std::lock_guard<std::mutex> lock(clock.readingsMutex);
  if (clock.readings.size() >= kMaxReadings) clock.readings.pop_front();
  clock.readings.push_back({tick, ns});
  return tick;
}
