// The Display test: 367 full-screen XOR frames back to back; the score is frames per second, stored
// with "%.2f fps" in the Display slot. Only the generator calls lie between the two tick readings (and
// the monotonic and CPU-time readings just inside them).
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/schedules.h"
#include "bench/tests2d.h"

void RunDisplayTest(HWND window) {
  OpenTimedTest(window);
  ShowInfoBox(window, "This test will try to achieve the highest possible framerate on your machine");
  const uint32_t start = TickCount();
  const uint64_t startNs = MonotonicNs();
  const uint64_t startCpuNs = ThreadCpuNs();
  for (const PatternFrame& frame : kDisplaySchedule) DrawXorPattern(frame.originX, frame.originY, frame.shift);
  const uint64_t endCpuNs = ThreadCpuNs();
  const uint64_t endNs = MonotonicNs();
  const uint32_t elapsed = TickCount() - start;
  StoreRate(SlotDisplay, "%.2f fps", {367.0, TickUnit::Second, elapsed, endNs - startNs,
                                           ElapsedCpuNs(startCpuNs, endCpuNs)});
  CloseTimedTest(window);
}
