// Interrupt handling for batch runs.
#include "frontend/batch/interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "frontend/atomic_file.h"

namespace batch {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

void RecordSignal(int signal) { pendingSignal = signal; }

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action{};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: the handheld's thread must not see stray EINTRs.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() { return pendingSignal; }

void ExitIfInterrupted() {
  int signal = pendingSignal;
  if (signal == 0) return;
  frontend::RemovePendingTempFiles();
  std::fprintf(stderr, "\nquorvane: interrupted\n");
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(128 + signal);
}

}  // namespace batch
