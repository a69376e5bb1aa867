// The scores as the device holds them, copied on the handheld's thread (handheld::OnDevice) at a
// quiet moment: the seven slot texts, shown as they are, and the records of the timed stretches,
// from which every number is computed. No number is ever read back from a text.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bench/results.h"
#include "frontend/report/results_output.h"
#include "handheld/device.h"

namespace batch {

struct DeviceScores {
  std::array<std::string, kResultSlots> texts;
  std::array<ScoreRecord, kResultSlots> records;
};

DeviceScores ReadDeviceScores(handheld::DeviceHandle& device);

// The highest record sequence in the copy: stretches stored later are newer than this copy.
uint32_t LatestSequence(const DeviceScores& scores);

// The stretches that `test` (its menu command, as the records name it) stored after sequence `since`,
// in the order they were timed: that test's timings in one run.
std::vector<Stretch> StretchesOf(const DeviceScores& scores, uint32_t test, uint32_t since);

// Adds one measured run to the report: for every slot stored after sequence `since`, its tick-based
// value (the number its text shows) and its precise value.
void AddRunScores(const DeviceScores& scores, uint32_t since, BenchReport* report);

}  // namespace batch
