// What `quorvane bench` and `quorvane script` share: the set-up before the handheld starts, its start
// without a window, the close as "Exit" does it (and the way out when the program will not close),
// and the warnings about device files the run needed and did not find usable.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/batch/options.h"
#include "frontend/batch/session.h"
#include "handheld/device.h"

namespace batch {

// How long the program gets to end after "Exit".
constexpr uint32_t kCloseLimitMs = 10000;

// False, with one line on stderr, when no device root was found.
bool HaveDeviceRoot(const std::string& deviceRoot);

// The device options every batch command starts the handheld with: no single-instance lock, since
// headless runs are independent of each other and of a window that may be open.
handheld::DeviceOptions BatchDeviceOptions(const Options& options, const std::string& deviceRoot);

// Before the start: the device root checked, the session told how to answer and where frames go (the
// dump folder made, and readied for the subfolders `dumpFolders` this run dumps into, see
// PrepareDumpFolders), SIGINT, SIGTERM and SIGHUP handled. Returns 0, or the exit status with one line
// on stderr: 2 when an output (--json, --csv, --screenshot) lies in one of those subfolders, 1 when the
// run cannot start for another reason.
int PrepareHeadless(const Options& options, const std::string& deviceRoot, const std::vector<std::string>& dumpFolders,
                    Session* session);

// Starts the handheld without a window. False, with one line on stderr, when it cannot start.
bool StartHeadless(const Options& options, const std::string& deviceRoot, Session* session,
                   const std::function<int()>& program);

// Closes the program as "Exit" does and waits kCloseLimitMs for it to end. False, with the reason in
// *error, when it did not: it is stuck inside a test and cannot be joined (ExitStuck).
bool CloseAsExit(std::string* error);

// For a program that cannot be joined or closed in order (stuck inside a test, or out of memory or
// threads): says why in one line on stderr, removes the temporary files of writes in flight and ends
// the process with status 1 at once.
[[noreturn]] void ExitStuck(const std::string& why);

// One warning on stderr per device file the run needed and did not find usable (see
// frontend/device_file_warnings.h), after every run, the window's too.
void WarnDeviceFileProblems();

// "out of memory while loading \Program Files\Quorvane\bull.3ds" when the program said it ran out of
// memory (handheld::OutOfMemoryWhile), "" otherwise. A run that has it failed, whatever it drew:
// every front end ends with this line and status 1, writing no results.
std::string OutOfMemoryError();

}  // namespace batch
