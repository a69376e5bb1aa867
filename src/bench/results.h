// ResultTable: the seven scores as short texts, in memory only, each "N/A yet" until its test runs.
#pragma once
#include "platform/services.h"

enum ResultSlot { SlotDisplay = 0, SlotFloat, SlotInteger, SlotFlicker, Slot3D, SlotMemCpu, SlotRealFloat, kResultSlots };
extern char ResultTable[kResultSlots][kTextSlotSize];

// Puts every slot back to "N/A yet" (program start; tests).
void ResetResultTable();
