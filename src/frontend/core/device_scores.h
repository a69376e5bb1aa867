// The scores as the device holds them, copied on the handheld's thread (handheld::OnDevice) at a
// quiet moment: the seven slot texts, shown as they are, and the records of the timed stretches,
// from which every number is computed. No number is ever read back from a text. Beside them, a test's
// frame timeline (handheld::TakeFrameTimeline) becomes its frames' present times.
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
// in the order they were timed, with their CPU time where the platform could read it: that test's
// timings in one run.
std::vector<Stretch> StretchesOf(const DeviceScores& scores, uint32_t test, uint32_t since);

// Whether a score has a CPU-time value: the tests that compute without waiting do (display, float,
// integer, flicker, mem_cpu, real_float); the 3D test's frames come from a 1 ms timer, so its thread
// mostly waits and CPU time would not say how fast the frames could be drawn.
bool GivesCpuScore(ResultSlot slot);

// Adds one measured run to the report: for every slot stored after sequence `since`, its tick-based
// value (the number its text shows), its precise value, and for a slot that GivesCpuScore and whose
// stretch has a CPU time, its CPU-time value (CpuRate).
void AddRunScores(const DeviceScores& scores, uint32_t since, BenchReport* report);

// Every frame of a timeline as ms after its command was delivered, in drawing order. Empty when the
// timeline overflowed: a timeline that lost frames is no frame-by-frame record of the test.
std::vector<double> PresentTimesMs(const handheld::FrameTimeline& timeline);

}  // namespace batch
