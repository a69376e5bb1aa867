// Device time, GetTickCount and the record of every tick the program read.
#include "handheld/clock.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

#include "platform/wince.h"

namespace handheld {
namespace {

using Steady = std::chrono::steady_clock;

std::atomic<ClockKind> kind{ClockKind::Real};
Steady::time_point start = Steady::now();
std::atomic<uint64_t> virtualNs{0};

// Readings are kept until taken; a driver that never takes them keeps only the newest ones.
constexpr size_t kMaxReadings = size_t{1} << 20;
std::mutex readingsMutex;
std::deque<TickReading> readings;

}  // namespace

void ResetClock(ClockKind newKind) {
  kind = newKind;
  start = Steady::now();
  virtualNs = 0;
  std::lock_guard<std::mutex> lock(readingsMutex);
  readings.clear();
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

std::vector<TickReading> TakeTickReadings() {
  std::lock_guard<std::mutex> lock(readingsMutex);
  std::vector<TickReading> taken(readings.begin(), readings.end());
  readings.clear();
  return taken;
}

}  // namespace handheld

DWORD GetTickCount() {
  using namespace handheld;
  const uint64_t ns = NowNs();
  const auto tick = static_cast<uint32_t>(ns / kNsPerMs);
  std::lock_guard<std::mutex> lock(readingsMutex);
  if (readings.size() >= kMaxReadings) readings.pop_front();
  readings.push_back({tick, ns});
  return tick;
}
