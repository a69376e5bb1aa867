// ResultTable: the seven scores as short texts, in memory only, each "N/A yet" until its test runs.
#pragma once
#include <cstdint>
#include "platform/services.h"

enum ResultSlot { SlotDisplay = 0, SlotFloat, SlotInteger, SlotFlicker, Slot3D, SlotMemCpu, SlotRealFloat, kResultSlots };
extern char ResultTable[kResultSlots][kTextSlotSize];

// Puts every slot back to "N/A yet" (program start; tests).
void ResetResultTable();

// Formats a rate into a slot: work / (elapsedTicks * secondsPerTick) with the printf format (one
// double). The tick is 1 ms: secondsPerTick 0.001 gives a rate per second, 1.0 a rate per millisecond.
// An elapsed time of 0 ticks cannot give a finite quotient; the slot then shows the lower bound that
// one tick proves, prefixed with '>' (">367000.00 fps"). The text always fits the slot.
void StoreRate(char* slot, const char* format, double work, uint32_t elapsedTicks, double secondsPerTick);
