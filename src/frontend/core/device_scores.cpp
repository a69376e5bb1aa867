// Copies of the device's scores and what a run's copies add to a report.
#include "frontend/core/device_scores.h"

#include <algorithm>

#include "handheld/device.h"

namespace batch {

// Turns the device's result tables into a report's numbers. Both tables are copied in one call on
// the device's thread, and the later steps work on that copy alone. LatestSequence of an earlier
// copy serves as `since` for a later one, which is how StretchesOf and AddRunScores tell a run's
// new records from those left by previous runs.
DeviceScores ReadDeviceScores(handheld::DeviceHandle& device) {
  return device.OnDevice([] {
    DeviceScores copy;
    for (int slot = 0; slot < kResultSlots; ++slot) {
      copy.texts[slot] = ResultTable[slot];
      copy.records[slot] = ResultRecords[slot];
    }
    return copy;
  });
}

uint32_t LatestSequence(const DeviceScores& scores) {
  uint32_t latest = 0;
  for (const ScoreRecord& record : scores.records) latest = std::max(latest, record.sequence);
  return latest;
}

std::vector<Stretch> StretchesOf(const DeviceScores& scores, uint32_t test, uint32_t since) {
  std::vector<const ScoreRecord*> newer;
  for (const ScoreRecord& record : scores.records)
    if (record.test == test && record.sequence > since) newer.push_back(&record);
  // The records come in slot order, which need not be the order of timing. Sorting pointers leaves
  // the caller's copy as it is.
  std::sort(newer.begin(), newer.end(), [](const ScoreRecord* a, const ScoreRecord* b) { return a->sequence < b->sequence; });
  std::vector<Stretch> stretches;
  for (const ScoreRecord* record : newer) {
    const TimedStretch& stretch = record->stretch;
    Stretch copy{stretch.elapsedTicks, static_cast<double>(stretch.elapsedNs) / 1e6, std::nullopt};
    // A missing CPU time stays nullopt, so it cannot be mistaken for a measured 0; 2,500,000 ns
    // becomes 2.5 ms.
    if (stretch.cpuNs != kNoCpuTime) copy.cpuMs = static_cast<double>(stretch.cpuNs) / 1e6;
    stretches.push_back(copy);
  }
  return stretches;
}

bool GivesCpuScore(ResultSlot slot) { return slot != Slot3D; }

void AddRunScores(const DeviceScores& scores, uint32_t since, BenchReport* report) {
  for (int slot = 0; slot < kResultSlots; ++slot) {
    const ScoreRecord& record = scores.records[slot];
    // A slot this run did not write still holds its old record, which would otherwise be counted
    // again. The slots' lists can therefore differ in length.
    if (record.sequence <= since) continue;
    report->values[slot].push_back(TickRate(record.stretch));
    report->precise[slot].push_back(PreciseRate(record.stretch));
    if (GivesCpuScore(static_cast<ResultSlot>(slot)) && record.stretch.cpuNs != kNoCpuTime)
      report->cpu[slot].push_back(CpuRate(record.stretch));
  }
}

std::vector<double> PresentTimesMs(const handheld::FrameTimeline& timeline) {
  std::vector<double> times;
  if (timeline.overflow != 0) return times;
  times.reserve(timeline.presentNs.size());
  for (const uint64_t ns : timeline.presentNs) {
    // Signed: a frame drawn before the command (none in a bench) would come out negative, not huge.
    const int64_t sinceCommand = static_cast<int64_t>(ns - timeline.commandNs);
    // A command at 5,000,000 ns and a frame at 21,000,000 ns give 16.0 ms.
    times.push_back(static_cast<double>(sinceCommand) / 1e6);
  }
  return times;
}

}  // namespace batch
