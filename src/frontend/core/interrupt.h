// SIGINT, SIGTERM and SIGHUP during a batch run: the handler only cancels InterruptToken() with the
// signal's number. The run polls that token (within a tenth of a second), returns Cancelled, and main
// ends the process with 128 + the signal (130, 143, 129) through process_end.h. A watch thread is the
// last resort for a wait that cannot poll (a write held up by its file): it ends the process itself
// once the run has had half a second to notice.
#pragma once
#include "frontend/core/cancel.h"

namespace frontend {

// Installs the handlers and starts the watch (once per process).
void InstallInterruptHandlers();
// Cancelled by SIGINT, SIGTERM or SIGHUP, with the signal as its reason.
CancelToken& InterruptToken();

}  // namespace frontend
