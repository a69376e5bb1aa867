// ResultTable: the seven score texts, in memory only. A score's text is formatted into its slot and
// never exceeds kTextSlotSize bytes with the terminator.
#include "bench/results.h"

#include <cstring>

// Filled at compile time, so the texts are there before any code runs.
char ResultTable[kResultSlots][kTextSlotSize] = {"N/A yet", "N/A yet", "N/A yet", "N/A yet",
                                                 "N/A yet", "N/A yet", "N/A yet"};

namespace {
constexpr const char* kNotYet = "N/A yet";
}  // namespace

void ResetResultTable() {
  for (auto& slot : ResultTable) std::strcpy(slot, kNotYet);
}

void StoreRate(char* slot, const char* format, double work, uint32_t elapsedTicks, double secondsPerTick) {
  if (elapsedTicks == 0) {
    // Too fast for the tick: the one thing the tick proves is that the stretch took under one tick.
    char bound[kTextSlotSize];
    FormatText(bound, format, work / secondsPerTick);
    FormatText(slot, ">%s", bound);
    return;
  }
  FormatText(slot, format, work / (static_cast<double>(elapsedTicks) * secondsPerTick));
}
