// ResultTable and its records. A score's text is formatted into its slot and never exceeds
// kTextSlotSize bytes with the terminator; its record is written in the same call, after the stretch,
// so recording costs the timed stretch nothing but the two MonotonicNs and two ThreadCpuNs readings.
#include "bench/results.h"

#include <cstring>

#include "bench/scores.h"

// Filled at compile time, so the texts are there before any code runs.
char ResultTable[kResultSlots][kTextSlotSize] = {"N/A yet", "N/A yet", "N/A yet", "N/A yet",
                                                 "N/A yet", "N/A yet", "N/A yet"};
ScoreRecord ResultRecords[kResultSlots] = {};

namespace {

constexpr const char* kNotYet = "N/A yet";
uint32_t storedRates = 0;

// The elapsed time as the formula counts it, and the length of one counted unit in the formula's unit.
struct Counted {
  uint32_t units;
  double unitLength;
};

Counted CountTicks(const TimedStretch& s) {
  switch (s.unit) {
    case TickUnit::Millisecond: return {s.elapsedTicks, 1.0};
    case TickUnit::Second: return {s.elapsedTicks, 0.001};
    case TickUnit::WholeSecond: return {s.elapsedTicks / 1000u, 1.0};
  }
  return {s.elapsedTicks, 1.0};
}

// The formula over a time in ns, in fractional units; no time at all gets the tick's lower bound.
double RateOverNs(const TimedStretch& stretch, uint64_t ns) {
  if (ns == 0) return TickRate({stretch.work, stretch.unit, 0, 0});
  const double nsPerUnit = stretch.unit == TickUnit::Millisecond ? 1e6 : 1e9;
  return stretch.work / (static_cast<double>(ns) / nsPerUnit);
}

}  // namespace

void ResetResultTable() {
  for (auto& slot : ResultTable) std::strcpy(slot, kNotYet);
  for (auto& record : ResultRecords) record = ScoreRecord{};
  storedRates = 0;
}

double TickRate(const TimedStretch& stretch) {
  const Counted counted = CountTicks(stretch);
  // Too fast for the tick: the one thing it proves is that the stretch took under one unit.
  const uint32_t units = counted.units == 0 ? 1 : counted.units;
  return stretch.work / (static_cast<double>(units) * counted.unitLength);
}

double PreciseRate(const TimedStretch& stretch) { return RateOverNs(stretch, stretch.elapsedNs); }

double CpuRate(const TimedStretch& stretch) {
  return stretch.cpuNs == kNoCpuTime ? 0.0 : RateOverNs(stretch, stretch.cpuNs);
}

void FormatRate(char* text, const char* format, const TimedStretch& stretch) {
  if (CountTicks(stretch).units == 0) {
    char bound[kTextSlotSize];
    FormatText(bound, format, TickRate(stretch));
    FormatText(text, ">%s", bound);
    return;
  }
  FormatText(text, format, TickRate(stretch));
}

void StoreRate(ResultSlot slot, const char* format, const TimedStretch& stretch) {
  FormatRate(ResultTable[slot], format, stretch);
  ResultRecords[slot] = ScoreRecord{stretch, ++storedRates, kScoreSlots[slot].command};
}
