// `quorvane compare A.json B.json` and `quorvane report A.json [B.json]... -o FILE.html`: they read
// results files (report/results_file.h), print or write, and return the exit status: 0; 1 a file
// could not be read or the page not written; 2 a file that is no results file (one line each, before
// anything is written); kExitSlower when --fail-on-slower and a score is significantly slower.
#pragma once
#include "frontend/batch/options.h"

namespace batch {

int RunCompareCommand(const Options& options);
int RunReportCommand(const Options& options);

}  // namespace batch
