// What `quorvane bench` and `quorvane script` share on the command line: the checks before the
// handheld starts, its start without a window, and the warnings about device files the run needed and
// did not find usable.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frontend/batch/options.h"
#include "frontend/core/bench_session.h"
#include "handheld/device.h"

namespace batch {

// False, with one line on stderr, when no device root was found.
bool HaveDeviceRoot(const std::string& deviceRoot);

// Before the start: the device root checked, the dump folder made (and readied for the subfolders
// `dumpFolders` this run dumps into, see PrepareDumpFolders), SIGINT, SIGTERM and SIGHUP handled
// (frontend/core/interrupt.h). Returns 0, or the exit status with one line on stderr: 2 when an output
// (--json, --csv, --screenshot) lies in one of those subfolders, 1 when the run cannot start for
// another reason.
int PrepareHeadless(const Options& options, const std::string& deviceRoot, const std::vector<std::string>& dumpFolders);

// Starts the handheld without a window, with the session's seam. An empty handle, with one line on
// stderr, when it cannot start.
handheld::DeviceHandle StartHeadless(const Options& options, const std::string& deviceRoot, Session* session,
                                     const std::function<int()>& program);

// One warning on stderr per device file the run needed and did not find usable (see
// frontend/device_file_warnings.h), after every run, the window's too.
void WarnDeviceFileProblems();

}  // namespace batch
