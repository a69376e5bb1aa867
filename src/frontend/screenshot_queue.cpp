// The screenshot queue and its one writer thread. Contract in screenshot_queue.h.
#include "frontend/screenshot_queue.h"

#include <system_error>
#include <utility>

#include "frontend/png_writer.h"

namespace frontend {

ScreenshotQueue::ScreenshotQueue(std::string folder, Done done) : folder_(std::move(folder)), done_(std::move(done)) {}

ScreenshotQueue::~ScreenshotQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
}

bool ScreenshotQueue::Add(const handheld::Screen& screen, std::string* why) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (static_cast<int>(pending_.size()) >= kMaxPending) {
      if (why) *why = "the " + std::to_string(kMaxPending) + " before it are still being written";
      return false;
    }
    pending_.push_back(screen);
  }
  if (!writer_.joinable()) {
    try {
      writer_ = std::thread(&ScreenshotQueue::Write, this);
    } catch (const std::system_error& failure) {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.clear();
      if (why) *why = std::string("no thread to write it: ") + failure.what();
      return false;
    }
  }
  wake_.notify_one();
  return true;
}

void ScreenshotQueue::Write() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
    if (pending_.empty()) return;  // closing, and everything asked for is written
    // The screen stays in the queue while it is written, so that it counts against kMaxPending.
    const handheld::Screen& screen = pending_.front();
    lock.unlock();
    std::string error;
    const std::string path = WriteNumberedPng(folder_, screen, &error, &next_);
    done_(path, error);
    lock.lock();
    pending_.pop_front();
  }
}

}  // namespace frontend
