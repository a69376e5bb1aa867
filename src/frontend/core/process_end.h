// Every way the process ends early, in one file: the only place that calls _exit. Called from main
// (a status, a stuck program, an interrupt, resources run out, a library's exit() while the device
// runs), from the window's loop (a lost window or display) and, as the last resort, from the
// interrupt watch (interrupt.h) when a run did not notice its cancellation in time.
//
// Each ends at once, without static destructors (the handheld's thread may still be inside a test,
// and a destroyed global would crash it): the temporary files of writes in flight are removed first
// (a write in progress is let finish), and both standard streams are flushed.
#pragma once
#include <string>

namespace frontend {

// Ends with `status`.
[[noreturn]] void EndProcess(int status);
// "quorvane: WHY" on stderr, then ends with 1: a program stuck inside a test, or out of memory.
[[noreturn]] void EndStuck(const std::string& why);
// "quorvane: interrupted" on stderr (on a line of its own), then ends with 128 + signal.
[[noreturn]] void EndInterrupted(int signal);

}  // namespace frontend
