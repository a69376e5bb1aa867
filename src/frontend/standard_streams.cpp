// Checking standard output at the end of a command; the contract is in stdout_check.h.
#include "frontend/stdout_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace frontend {

std::string FlushStandardOutput() {
  errno = 0;
  // std::cout writes through stdio here (synchronised), but a failed write also marks the stream.
  const bool streamFailed = !std::cout.flush();
  const bool flushFailed = std::fflush(stdout) != 0;
  const int code = errno;
  if (!streamFailed && !flushFailed && std::ferror(stdout) == 0) return "";
  // A write that failed earlier (the buffer filled and was flushed mid-output) left no errno behind.
  if (code == 0) return "cannot write to standard output: an earlier write failed";
  return std::string("cannot write to standard output: ") + std::strerror(code);
}

}  // namespace frontend
