// The benchmark's run itself, shared by `quorvane bench` and the web page: which tests run, the
// report's heading, and the driver that posts each test's menu command once the one before has
// finished, collects every run's scores (and, when asked, every frame's hash), and closes the program
// as "Exit" does. It never prints and never ends the process: it returns a status, and the front end
// decides (main ends the process for a stuck or cancelled run, process_end.h).
//
// Threads: Drive runs on whichever thread drives the device: never the handheld's own, and never a
// browser's main thread, since it waits. `progress` is told where the run is.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/bench_request.h"
#include "frontend/core/bench_session.h"
#include "frontend/core/cancel.h"
#include "frontend/report/results_output.h"
#include "handheld/device.h"

namespace batch {

enum class BenchStatus {
  Ok,
  Failed,     // the program ended, ran out of memory, could not run a test (a menu, box or dialog was
              // open), or a frame could not be written: `error` says why
  Cancelled,  // the cancellation token was set
  Stuck,      // the program would not close (stuck inside a test): it still runs, `error` says why
};

struct BenchOutcome {
  BenchStatus status = BenchStatus::Failed;
  std::string error;            // one line for Failed and Stuck
  BenchReport report;
  handheld::Screen screenshot;  // with a screenshot asked for: the screen before the program closed
};

// The tests the request names, in the order given; all six in menu order when none is named.
std::vector<const TestId*> ChosenTests(const frontend::BenchRequest& request);

// A report headed with the run's settings: version, display profile, clock, runs, tests.
BenchReport NewReport(const frontend::BenchRequest& request, const std::vector<const TestId*>& tests);

// "run 1/3: display (1/6)" while the run goes on; "" once it is over.
using ProgressFn = std::function<void(const std::string& where)>;

// "out of memory while loading \Program Files\Quorvane\bull.3ds" when the device's program said it
// ran out of memory (handheld::DeviceHandle::OutOfMemoryWhile), "" otherwise. A run that has it failed,
// whatever it drew: every front end ends with this line and status 1, writing no results.
std::string OutOfMemoryError(const handheld::DeviceHandle& device);

// Who runs the bench, as the results' context names it (results/host_context.h): the front end
// ("native", "web") and, in a browser, its user agent. An empty front end is what the build is:
// "web" in the WebAssembly build, else "native".
struct FrontEndFacts {
  std::string frontEnd;
  std::string userAgent;
};

// One bench: its session (the seam the device starts with) and the driver of the started device.
class BenchRun {
 public:
  explicit BenchRun(const frontend::BenchRequest& request, FrontEndFacts facts = {});
  BenchRun(const BenchRun&) = delete;
  BenchRun& operator=(const BenchRun&) = delete;

  // The seam to start the device with (answers, frame dumps and hashes, the exit code).
  handheld::FrontEndSeam Seam() { return SeamFor(&session_); }
  Session& session() { return session_; }

  // Every warm-up and measured run on the started device, then the close. The device has ended
  // unless the status is Stuck or Cancelled. The report's context is the machine's and build's, with
  // the load and the busy processes read at the start of the first run and the end of the last.
  BenchOutcome Drive(handheld::DeviceHandle& device, const frontend::CancelToken& cancel, const ProgressFn& progress);

 private:
  const frontend::BenchRequest request_;
  const FrontEndFacts facts_;
  const std::vector<const TestId*> tests_;
  Session session_;
};

// Something that shows the device while a bench runs (the SDL window, chosen by the command line):
// it starts the device with `seam` (adding its own callbacks), owns the calling thread until the
// program has ended, and calls `drive` on a thread of its own once it is ready. Returns "" or the one
// line that says why it could not start or was lost.
class BenchWatcher {
 public:
  virtual ~BenchWatcher() = default;
  virtual std::string Watch(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& seam,
                            std::function<int()> program, std::function<void(handheld::DeviceHandle&)> drive) = 0;
};

// The whole bench: the device started (headless, or under `watcher` when given), driven and closed.
// A device that cannot start is Failed with "cannot start the device: ...".
BenchOutcome RunBench(const frontend::BenchRequest& request, const std::string& deviceRoot,
                      const std::function<int()>& program, const frontend::CancelToken& cancel,
                      const ProgressFn& progress, BenchWatcher* watcher);

}  // namespace batch
