// The standard streams' guard and check; the contract is in standard_streams.h.
#include "frontend/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace frontend {

void PrepareStandardStreams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one: 0, 1 and 2 are filled in order.
    const int taken = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (taken >= 0 && taken != fd) {
      ::dup2(taken, fd);
      ::close(taken);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file size limit (ulimit -f): the write that passes it fails with EFBIG, one line and
  // status 1 with the temporary file removed, instead of a kill that leaves it behind.
  std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Flushes and checks, as FlushStandardOutput says; `earlier` is the errno of a write that failed just
// before (0: none known).
std::string FlushAndCheck(int earlier) {
  errno = 0;
  // std::cout writes through stdio here (synchronised), but a failed write also marks the stream.
  const bool streamFailed = !std::cout.flush();
  const bool flushFailed = std::fflush(stdout) != 0;
  const int code = errno != 0 ? errno : earlier;
  if (!streamFailed && !flushFailed && std::ferror(stdout) == 0) return "";
  const int mode = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (code == EBADF || mode < 0 || (mode & O_ACCMODE) == O_RDONLY) return "standard output is closed";
  // A write that failed earlier (the buffer filled and was flushed mid-output) left no errno behind.
  if (code == 0) return "cannot write to standard output: an earlier write failed";
  return std::string("cannot write to standard output: ") + std::strerror(code);
}

}  // namespace

std::string FlushStandardOutput() { return FlushAndCheck(0); }

std::string WriteStandardOutput(const std::string& text) {
  errno = 0;
  // Longer than stdio's buffer, the text is written in pieces inside fwrite: a failure there is told
  // by fwrite's errno, which the flush after it no longer sees.
  const bool whole = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return FlushAndCheck(whole ? 0 : errno);
}

}  // namespace frontend
