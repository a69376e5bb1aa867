// The benchmark's run itself, shared by `quorvane bench` and the web page: which tests run, the
// report's heading, and the driver that posts each test's menu command once the one before has
// finished, collects every run's scores (and, when asked, every frame's hash), and closes the program
// as "Exit" does. What happens around it (checking and writing files, a window, the table on the
// terminal, the page's results) belongs to the front end.
//
// Threads: DriveBench runs on whichever thread drives the device: never the handheld's own, and never
// a browser's main thread, since it waits. It prints nothing; `progress` is told where the run is.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frontend/batch/options.h"
#include "frontend/report/results_output.h"
#include "frontend/core/bench_session.h"
#include "handheld/device.h"

namespace batch {

struct BenchOutcome {
  bool ok = false;
  std::string error;           // one line when !ok
  BenchReport report;
  handheld::Screen screenshot;  // with --screenshot: the screen before the program closed
};

// The tests the options name, in the order given; all six in menu order when none is named.
std::vector<const TestId*> ChosenTests(const Options& options);

// A report headed with the run's settings: version, display profile, clock, runs, tests.
BenchReport NewReport(const Options& options, const std::vector<const TestId*>& tests);

// "run 1/3: display (1/6)" while the run goes on; "" once it is over.
using ProgressFn = std::function<void(const std::string& where)>;

// Runs every warm-up and measured run on the started device, then closes the program. On failure
// `outcome->ok` stays false with the reason in `outcome->error`; the device may then still run
// (stuck in a test).
void DriveBench(const Options& options, const std::vector<const TestId*>& tests, Session* session,
                const ProgressFn& progress, BenchOutcome* outcome);

}  // namespace batch
