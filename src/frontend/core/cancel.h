// A cancellation a long run polls: set from any thread or from a signal handler (it is one lock-free
// atomic), read by the run's waits, which then return instead of going on.
#pragma once
#include <atomic>

namespace frontend {

class CancelToken {
 public:
  constexpr CancelToken() = default;
  // `reason` is non-zero: a signal's number, or 1.
  void Cancel(int reason = 1) { reason_.store(reason); }
  bool Cancelled() const { return reason_.load() != 0; }
  int Reason() const { return reason_.load(); }

 private:
  std::atomic<int> reason_{0};
};

}  // namespace frontend
