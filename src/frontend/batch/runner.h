// `quorvane bench`: starts the program on the emulated handheld without a window (or under the one the
// command line chose, with --window), runs the bench (frontend/core/bench_run.h), then prints and
// writes the results. Returns the process exit status: 0, 1 or 2; 128 + the signal when interrupted.
// With a program stuck inside a test, 1 after its line: main then ends the process at once.
#pragma once
#include <functional>
#include <string>

#include "frontend/batch/options.h"
#include "frontend/core/bench_run.h"

namespace batch {

// `program` is what the handheld runs (RunApplication on the resource module); `deviceRoot` the
// host folder already chosen for the device's files; `watcher` the window, or null for none.
int RunBenchCommand(const Options& options, const std::string& deviceRoot, const std::function<int()>& program,
                    BenchWatcher* watcher);

}  // namespace batch
