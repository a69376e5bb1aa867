// The program's standard streams: made safe to use before anything else opens a file, and checked at
// the end of a command that printed to standard output (`quorvane mesh-info x.3ds > /dev/full`, or a
// closed pipe, must fail, not exit 0 with the output lost).
#pragma once
#include <string>

namespace frontend {

// The first thing main() does.
// - A standard descriptor that was closed (`quorvane bench >&-`) is taken by /dev/null opened the
//   wrong way round (read-only for 1 and 2, write-only for 0), so that using it still fails with EBADF
//   as a closed one would, and no file the program opens later (a JSON file on its way) can take its
//   number and receive the table.
// - SIGPIPE is ignored: a write to a pipe whose reader has gone fails with EPIPE and is reported like
//   any failed write, instead of ending the program before the files it was asked for are written.
//   SIGXFSZ too: a write past the file size limit fails with EFBIG and is reported the same way.
void PrepareStandardStreams();

// Flushes std::cout and stdout and checks both for a write error, now or earlier (a full device, a
// closed descriptor, a pipe whose reader is gone). "" when everything printed was written; otherwise
// one line, "cannot write to standard output: No space left on device" ("standard output is closed"
// for a closed descriptor). Nothing is closed, so later output still works (and fails the same way).
std::string FlushStandardOutput();
// Writes `text` to stdout and flushes it, with the same check: the reason is that of the write that
// failed, also when the text is longer than stdio's buffer.
std::string WriteStandardOutput(const std::string& text);

}  // namespace frontend
