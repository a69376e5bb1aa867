// ResultTable: the seven scores as short texts, in memory only, each "N/A yet" until its test runs.
// Beside every text, ResultRecords keeps the timed stretch it was computed from, as data: the work,
// the formula's unit, the elapsed ticks (ms), the same stretch on the monotonic clock (ns) and the CPU
// time the handheld's thread spent in it (ns). The summary screen shows the texts; anyone who wants the
// numbers reads the records, never the texts. The CPU time is real even under the virtual clock, so it
// feeds no text: only CpuRate reads it.
#pragma once
#include <cstdint>
#include "platform/services.h"

enum ResultSlot { SlotDisplay = 0, SlotFloat, SlotInteger, SlotFlicker, Slot3D, SlotMemCpu, SlotRealFloat, kResultSlots };
extern char ResultTable[kResultSlots][kTextSlotSize];

// What a score's formula divides its work by.
enum class TickUnit : uint8_t {
  Millisecond,  // elapsed milliseconds (Real Float, Mem. and CPU)
  Second,       // elapsed milliseconds x 0.001 (the frame rates)
  WholeSecond,  // elapsed milliseconds / 1000 in unsigned integer arithmetic, truncated (Flicker)
};

// One timed stretch: the two TickCount readings' difference, the MonotonicNs readings' taken just
// inside them, and the ThreadCpuNs readings' taken just inside those.
struct TimedStretch {
  double work;            // the formula's numerator: frames, or the score's constant
  TickUnit unit;
  uint32_t elapsedTicks;  // milliseconds, unsigned: right across the counter's wrap
  uint64_t elapsedNs;
  uint64_t cpuNs = kNoCpuTime;  // kNoCpuTime where the platform cannot read it
};

// The CPU time between two ThreadCpuNs readings: kNoCpuTime when either is, or when the second is the
// smaller (a clock that cannot be trusted).
inline uint64_t ElapsedCpuNs(uint64_t startCpuNs, uint64_t endCpuNs) {
  if (startCpuNs == kNoCpuTime || endCpuNs == kNoCpuTime || endCpuNs < startCpuNs) return kNoCpuTime;
  return endCpuNs - startCpuNs;
}

struct ScoreRecord {
  TimedStretch stretch;
  uint32_t sequence;  // 0 until stored; then the ordinal of the StoreRate call (1 = the program's first)
  uint32_t test;      // 0 until stored; then the menu command of the test that stored it (kBenchTests)
};
extern ScoreRecord ResultRecords[kResultSlots];

// Puts every slot back to "N/A yet" and forgets every record (program start; tests).
void ResetResultTable();

// The score the text shows: work over the ticks in the formula's unit. With no whole unit counted
// (0 ms; under 1 s for WholeSecond) there is no finite quotient, and the rate of one unit is given: the
// lower bound that the tick proves.
double TickRate(const TimedStretch& stretch);
// The same formula over the monotonic time, in fractional units. A stretch whose monotonic time is 0
// (a virtual clock that did not move) is given the tick's lower bound, so the value is always finite
// and positive.
double PreciseRate(const TimedStretch& stretch);
// The same formula over the CPU time of the handheld's thread, in fractional units; a CPU time of 0 is
// given the tick's lower bound, as PreciseRate does. Only for a stretch that has one
// (cpuNs != kNoCpuTime): without it, 0.
double CpuRate(const TimedStretch& stretch);

// The text of TickRate with the printf format (one double), prefixed with '>' when it is the lower
// bound (">367000.00 fps"); it always fits kTextSlotSize bytes.
void FormatRate(char* text, const char* format, const TimedStretch& stretch);
// Writes the slot's text (FormatRate) and its record, which names the slot's test (bench/scores.h).
void StoreRate(ResultSlot slot, const char* format, const TimedStretch& stretch);
