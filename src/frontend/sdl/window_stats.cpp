// Window statistics (see window_stats.h).
#include "frontend/sdl/window_stats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace frontend {
namespace {

// Milliseconds since the process started, from the kernel's record of its start (10 ms resolution).
double MsSinceProcessStart() {
  FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return -1;
  char buffer[1024];
  size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[length] = 0;
  const char* p = std::strrchr(buffer, ')');  // the command name may hold spaces
  if (!p) return -1;
  unsigned long long start = 0;
  // After ")": state, then fields 4..21; field 22 is the start time in clock ticks since boot.
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 22) {
        start = std::strtoull(q + 1, nullptr, 10);
        break;
      }
    }
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
  return nowMs - double(start) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

bool StatsWanted() {
  static const bool enabled = std::getenv("QUORVANE_WINDOW_STATS") != nullptr;
  return enabled;
}

void Mark(const char* stage) {
  if (!StatsWanted()) return;
  // The kernel's start time has 10 ms steps: anchor on it once, then measure with the fine clock.
  static const double anchorMs = MsSinceProcessStart();
  static const Uint64 anchor = SDL_GetPerformanceCounter();
  double ms = anchorMs + double(SDL_GetPerformanceCounter() - anchor) * 1e3 / double(SDL_GetPerformanceFrequency());
  std::fprintf(stderr, "window: %-28s %7.1f ms after the process started\n", stage, ms);
}

void PrintStats(const WindowStats& stats) {
  if (!stats.enabled || stats.presents <= 1) return;
  double seconds = double(stats.last - stats.firstPresent) / double(SDL_GetPerformanceFrequency());
  std::fprintf(stderr, "window: %ld presents in %.2f s (%.1f per second), frame copy %.1f us average\n",
               stats.presents, seconds, double(stats.presents - 1) / seconds,
               stats.copyNs / 1e3 / double(std::max(1L, stats.frames)));
}

}  // namespace frontend
