// Screenshots a person asks for (the window's F12): bounded work, whatever the rate of the key.
//
// One writer thread, started at the first shot, encodes and writes the screens in the order they were
// given, each under the next free name "quorvane-NNNN.png" in the folder (png_writer.h's
// WriteNumberedPng: never replacing a file). The numbers go on from the last one written, so a folder
// that already holds thousands of shots is searched once, not at every shot.
//
// At most kMaxPending screens wait (150 KB each); Add refuses a screen beyond them at once, and the
// caller tells the person. `done` runs on the writer thread once per shot written or failed (path, or
// "" and one line of error); it must only report and return. The destructor writes what is waiting
// (at most kMaxPending shots), then joins the thread: nothing is left running behind the window.
//
// Add and the destructor belong to one thread (the window's loop).
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "handheld/device.h"

namespace frontend {

class ScreenshotQueue {
 public:
  static constexpr int kMaxPending = 8;
  using Done = std::function<void(const std::string& path, const std::string& error)>;

  ScreenshotQueue(std::string folder, Done done);
  ~ScreenshotQueue();
  ScreenshotQueue(const ScreenshotQueue&) = delete;
  ScreenshotQueue& operator=(const ScreenshotQueue&) = delete;

  // Queues a copy of `screen`; false (nothing queued) when kMaxPending shots are still waiting, or
  // when no thread could be started for them (*why says which).
  bool Add(const handheld::Screen& screen, std::string* why);

 private:
  void Write();

  const std::string folder_;
  const Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<handheld::Screen> pending_;
  bool closing_ = false;
  int next_ = 1;  // the number to try first; only the writer thread uses it
  std::thread writer_;
};

}  // namespace frontend
