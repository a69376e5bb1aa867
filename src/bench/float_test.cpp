// The Float tests: the Real Float loop (double additions and multiplications, no drawing; score
// 10000 / elapsed milliseconds, "%.1f") and ten DrawFloatPattern frames (two pow calls per pixel;
// score frames per second, "%.3f fps"). A red "Wait..." notice stands on the screen meanwhile.
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/schedules.h"
#include "bench/tests2d.h"
#include "gfx/font.h"

namespace {

// Hands the value to the processor as an opaque register, so the compiler can neither drop the loop
// (its result is unused) nor fold passes together; the arithmetic itself stays as written, since
// without fast-math double operations may not be reassociated.
inline void KeepValue(double& value) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("" : "+x"(value));
#elif defined(__aarch64__)
  asm volatile("" : "+w"(value));
#else
  asm volatile("" : "+m"(value));
#endif
}

}  // namespace

uint32_t RunRealFloatLoop(double limit) {
  double v = 0.0;
  uint32_t passes = 0;
  do {
    v = ((v + 0.01) * 10.0) * 0.1;
    KeepValue(v);
    ++passes;
  } while (v < limit);
  return passes;
}

void RunFloatTests(HWND window) {
  Surface surface;
  InitSurface(&surface);
  OpenTimedTest(window);
  LockSurface(&surface);
  MakeColor(&surface, 255, 0, 0);
  DrawString(&surface, "        Wait...", 20, 90);  // nothing is drawn when the lock got no frame buffer
  UnlockSurface(&surface);

  RunRealFloatLoop(2500.0);  // warm-up, not timed
  const uint32_t loopStart = TickCount();
  const uint64_t loopStartNs = MonotonicNs();
  const uint64_t loopStartCpuNs = ThreadCpuNs();
  RunRealFloatLoop(5000.0);
  const uint64_t loopEndCpuNs = ThreadCpuNs();
  const uint64_t loopEndNs = MonotonicNs();
  const uint32_t loopElapsed = TickCount() - loopStart;
  StoreRate(SlotRealFloat, "%.1f", {10000.0, TickUnit::Millisecond, loopElapsed, loopEndNs - loopStartNs,
                                                  ElapsedCpuNs(loopStartCpuNs, loopEndCpuNs)});

  const uint32_t framesStart = TickCount();
  const uint64_t framesStartNs = MonotonicNs();
  const uint64_t framesStartCpuNs = ThreadCpuNs();
  for (const PatternFrame& frame : kFloatSchedule) DrawFloatPattern(frame.originX, frame.originY, frame.shift);
  const uint64_t framesEndCpuNs = ThreadCpuNs();
  const uint64_t framesEndNs = MonotonicNs();
  const uint32_t framesElapsed = TickCount() - framesStart;
  StoreRate(SlotFloat, "%.3f fps", {10.0, TickUnit::Second, framesElapsed, framesEndNs - framesStartNs,
                                              ElapsedCpuNs(framesStartCpuNs, framesEndCpuNs)});
  CloseTimedTest(window);
}
