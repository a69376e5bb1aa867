// The frame mailbox (see frame_mailbox.h).
#include "frontend/core/frame_mailbox.h"

#include <chrono>

namespace frontend {

void FrameMailbox::Put(const handheld::FrameView& view) {
  std::lock_guard<std::mutex> lock(mutex_);
  frame_.CopyFrom(view);
  fresh_ = true;
}

void FrameMailbox::PutRaw(handheld::RawFrame frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::swap(frame_, frame);
  fresh_ = true;
}

bool FrameMailbox::Take() {
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  if (pacing_.waitForLock) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return false;
  }
  if (!fresh_) return false;
  std::swap(taken_.words, frame_.words);
  taken_.profile = frame_.profile;
  fresh_ = false;
  return true;
}

bool FrameMailbox::Poll(double nowMs, handheld::DeviceHandle* device) {
  bool changed = false;
  if (Take()) {
    requested_ = false;
    const auto start = std::chrono::steady_clock::now();
    handheld::ConvertFrame(taken_, &converted_);
    convertMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // An idle handheld answers every request with the same screen: only a change is shown.
    if (!haveFrame_ || converted_ != shown_) {
      std::swap(shown_, converted_);
      haveFrame_ = true;
      changed = true;
      unchanged_ = 0;
    } else {
      ++unchanged_;
    }
  }
  const bool answerLost = requested_ && nowMs - requestedAt_ >= pacing_.lostAfterMs;
  if ((soon_ || ((!requested_ || answerLost) && nowMs >= nextRequest_)) && device && device->Running()) {
    device->RequestFrame();
    requested_ = true;
    soon_ = false;
    requestedAt_ = nowMs;
    // Nothing new for a while: ask ten times a second only, until something moves again. Input asks
    // at once anyway, so only a timer's first change can show that late.
    nextRequest_ = nowMs + (unchanged_ >= pacing_.quietFrames ? pacing_.quietIntervalMs : pacing_.refreshMs);
  }
  return changed;
}

void FrameMailbox::InputSent() {
  soon_ = true;
  unchanged_ = 0;
}

double FrameMailbox::NextRequestMs() const { return soon_ ? 0 : nextRequest_; }

}  // namespace frontend
