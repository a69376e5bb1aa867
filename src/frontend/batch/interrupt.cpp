// Interrupt handling for batch runs.
#include "frontend/batch/interrupt.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include "frontend/atomic_file.h"

namespace batch {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

void RecordSignal(int signal) { pendingSignal = signal; }

}  // namespace

void InstallInterruptHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The watcher covers the waits that cannot poll: a capture or a join held up by a long test.
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ExitIfInterrupted();
      }
    }).detach();
  });
  struct sigaction action{};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: the handheld's thread must not see stray EINTRs.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // the terminal closed: the same clean-up
}

int InterruptSignal() { return pendingSignal; }

void ExitIfInterrupted() {
  int signal = pendingSignal;
  if (signal == 0) return;
  // Two threads may get here together; the first one out ends the process.
  static std::mutex exiting;
  exiting.lock();
  frontend::RemovePendingTempFiles();
  // On a terminal the progress line may stand unfinished; start a line of our own.
  std::fprintf(stderr, "%squorvane: interrupted\n", ::isatty(STDERR_FILENO) ? "\n" : "");
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(128 + signal);
}

}  // namespace batch
