// Start-up figures and present counts of the window, printed on stderr when QUORVANE_WINDOW_STATS is
// set (for measuring by hand): when each stage of start-up ended after the process started, and
// presents per second and the average frame conversion + upload time at the end. Main thread only.
#pragma once
#include <SDL.h>

namespace frontend {

struct WindowStats {
  bool enabled = false;
  Uint64 opened = 0, firstPresent = 0, last = 0;
  long presents = 0, frames = 0;
  double copyNs = 0;  // conversion + widening + texture upload, summed
};

// True when QUORVANE_WINDOW_STATS is set.
bool StatsWanted();
// Prints how long after the process's start a stage of start-up ended (only when StatsWanted()).
void Mark(const char* stage);
// The closing line: presents per second and the average frame copy.
void PrintStats(const WindowStats& stats);

}  // namespace frontend
