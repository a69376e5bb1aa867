// The process's early ends (see process_end.h).
#include "frontend/core/process_end.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "frontend/atomic_file.h"

namespace frontend {

void EndProcess(int status) {
  // Two threads may get here together (the window and the interrupt watch); the first one ends it.
  static std::mutex ending;
  ending.lock();
  RemovePendingTempFiles();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

void EndStuck(const std::string& why) {
  std::fprintf(stderr, "quorvane: %s\n", why.c_str());
  EndProcess(1);
}

void EndInterrupted(int signal) {
  // On a terminal the progress line may stand unfinished; start a line of our own.
  std::fprintf(stderr, "%squorvane: interrupted\n", ::isatty(STDERR_FILENO) ? "\n" : "");
  EndProcess(128 + signal);
}

}  // namespace frontend
