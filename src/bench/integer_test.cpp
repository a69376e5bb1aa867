// The Integer test: 380 full-screen squares frames back to back. The score divides 390 (not the 380
// frames drawn) by the elapsed seconds, so that it stays comparable with the scores already published;
// it is stored with "%.2f fps" in the Integer slot.
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/schedules.h"
#include "bench/tests2d.h"

void RunIntegerTest(HWND window) {
  OpenTimedTest(window);
  ShowInfoBox(window,
              "This next Benchmark Tests This machine's performance when using GAPI and standard integer math");
  const uint32_t start = TickCount();
  const uint64_t startNs = MonotonicNs();
  const uint64_t startCpuNs = ThreadCpuNs();
  for (const PatternFrame& frame : kIntegerSchedule) DrawSquaresPattern(frame.originX, frame.originY, frame.shift);
  const uint64_t endCpuNs = ThreadCpuNs();
  const uint64_t endNs = MonotonicNs();
  const uint32_t elapsed = TickCount() - start;
  StoreRate(SlotInteger, "%.2f fps", {390.0, TickUnit::Second, elapsed, endNs - startNs,
                                           ElapsedCpuNs(startCpuNs, endCpuNs)});
  CloseTimedTest(window);
}
