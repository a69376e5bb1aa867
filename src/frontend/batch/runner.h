// `quorvane bench`: starts the program on the emulated handheld without a window (or beside the
// window with --window), posts each chosen test's menu command once the previous one has finished,
// answers the message boxes, collects the seven scores of every run, then closes the program as
// "Exit" does and prints / writes the results. Returns the process exit status (0, 1 or 2).
#pragma once
#include <functional>
#include <string>

#include "frontend/batch/options.h"

namespace batch {

// `program` is what the handheld runs (RunApplication on the resource module); `deviceRoot` the
// host folder already chosen for the device's files.
int RunBench(const Options& options, const std::string& deviceRoot, const std::function<int()>& program);

}  // namespace batch
