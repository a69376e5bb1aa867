// The last step of a command that printed to standard output: were its bytes really written?
// `quorvane mesh-info x.3ds > /dev/full` must fail, not exit 0 with the output lost.
#pragma once
#include <string>

namespace frontend {

// Flushes std::cout and stdout and checks both for a write error, now or earlier (a full device, a
// closed descriptor, a pipe whose reader is gone while SIGPIPE is ignored). "" when everything
// printed was written; otherwise one line, "cannot write to standard output: No space left on
// device". Nothing is closed, so later output still works (and fails the same way).
std::string FlushStandardOutput();

}  // namespace frontend
