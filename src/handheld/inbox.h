// What other threads hand the handheld's thread: typed input events, jobs (RunOnDevice) and frame
// requests, behind one mutex. Both drivers share it; only the handheld's thread (or the test thread of
// a thread-less device) takes from it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <variant>

#include "handheld/device.h"

namespace handheld {

// Input as it was given; what a key means is decided when it is delivered (key_meaning.h).
struct KeyInput { Key key; };
struct CtrlInput { char letter; };  // an upper-case letter
struct TapInput { int x, y; };
// closes: the program's own closing command (Exit), delivered whatever is open.
struct CommandInput { uint16_t id; bool closes; };
struct CloseInput {};
struct RaiseInput {};  // a second copy asked this one to come forward
using InputEvent =
    std::variant<KeyInput, CtrlInput, TapInput, CommandInput, CloseInput, RaiseInput>;

// A RunOnDevice job waiting for the handheld's thread.
struct Job {
  const std::function<void()>* work;
  bool done = false;
};

struct Inbox {
  std::mutex mutex;
  std::condition_variable wake;     // the handheld's thread waits here for work
  std::condition_variable changed;  // WaitIdle, WaitInputTaken, RunFor and RunOnDevice wait here
  std::deque<InputEvent> events;
  std::deque<Job*> jobs;
  uint64_t given = 0;               // events queued so far
  uint64_t taken = 0;               // events delivered (or dropped) so far
  // Commands that found a menu, message box or dialog open and were dropped (CommandsNotDelivered).
  std::atomic<uint64_t> commandsDropped{0};
  // The first event needs a main window that does not exist yet; it waits there, and the thread does
  // not wake for it until something else happened.
  bool blocked = false;
  std::atomic<bool> frameRequested{false};

  // The threaded driver's view of its thread (under the mutex).
  bool waiting = false;             // the handheld's thread waits for work
  bool idle = false;                // ... with nothing to paint and no timer
  bool runActive = false;           // RunFor with the virtual clock
  uint64_t runTargetNs = 0;
  int advancing = 0;                // WaitIdle callers that let the virtual clock jump to deadlines

  void Give(const InputEvent& event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
    ++given;
    wake.notify_all();
  }
  // Called with the mutex held.
  bool InputWaiting() const { return !events.empty() && !blocked; }
};

}  // namespace handheld
