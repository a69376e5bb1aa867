// SIGINT and SIGTERM during a batch run: the handler only records the signal; the runner's waits
// poll it at least ten times a second, then remove the temporary files of writes in flight and end
// the process with 128 + the signal's number (130, 143). Nothing is left half written.
#pragma once

namespace batch {

void InstallInterruptHandlers();
// The signal that asked the run to stop, or 0.
int InterruptSignal();
// When a signal arrived: removes pending temporary files and exits 128 + signal at once (the
// handheld's thread may be inside a long test and is not waited for).
void ExitIfInterrupted();

}  // namespace batch
