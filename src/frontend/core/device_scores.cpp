// Copies of the device's scores and what a run's copies add to a report.
#include "frontend/core/device_scores.h"

#include <algorithm>

#include "handheld/device.h"

namespace batch {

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
  std::sort(newer.begin(), newer.end(), [](const ScoreRecord* a, const ScoreRecord* b) { return a->sequence < b->sequence; });
  std::vector<Stretch> stretches;
  for (const ScoreRecord* record : newer)
    stretches.push_back({record->stretch.elapsedTicks, static_cast<double>(record->stretch.elapsedNs) / 1e6});
  return stretches;
}

void AddRunScores(const DeviceScores& scores, uint32_t since, BenchReport* report) {
  for (int slot = 0; slot < kResultSlots; ++slot) {
    const ScoreRecord& record = scores.records[slot];
    if (record.sequence <= since) continue;
    report->values[slot].push_back(TickRate(record.stretch));
    report->precise[slot].push_back(PreciseRate(record.stretch));
  }
}

}  // namespace batch
