// SIGINT, SIGTERM and SIGHUP during a batch run: the handler only records the signal; a watcher thread
// (and the runner's own waits) notice it within 50 ms, remove the temporary files of writes in flight
// and end the process with 128 + the signal's number (130, 143, 129). A write in progress is let finish
// first, so nothing is left half written, whatever the runner was waiting for at that moment.
#pragma once

namespace batch {

// Installs the handlers and starts the watcher (once per process).
void InstallInterruptHandlers();
// The signal that asked the run to stop, or 0.
int InterruptSignal();
// When a signal arrived: removes pending temporary files and exits 128 + signal at once (the
// handheld's thread may be inside a long test and is not waited for).
void ExitIfInterrupted();

}  // namespace batch
