// Interrupt handling for batch runs (see interrupt.h).
#include "frontend/core/interrupt.h"

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include "frontend/core/process_end.h"

namespace frontend {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler writes the token");
CancelToken interrupted;

void RecordSignal(int signal) { interrupted.Cancel(signal); }

// How long a run has to notice the interrupt before the watch ends the process without it.
constexpr auto kGrace = std::chrono::milliseconds(500);

}  // namespace

CancelToken& InterruptToken() { return interrupted; }

void InstallInterruptHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread([] {
      while (!interrupted.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(kGrace);
      EndInterrupted(interrupted.Reason());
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

}  // namespace frontend
