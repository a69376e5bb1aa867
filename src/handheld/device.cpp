// The device's life and its meeting point with the front end: start-up and shutdown of the handheld's
// thread, the inbox of cross-thread input, frame requests and captures, and the waits (WaitIdle,
// RunFor) that drive the virtual clock.
//
// One mutex guards everything shared between threads here; the handheld's thread never calls a seam
// callback while holding it.
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/prctl.h>

#include "handheld/clock.h"
#include "handheld/display.h"
#include "handheld/files.h"
#include "handheld/instance_lock.h"
#include "handheld/keys.h"
#include "handheld/messages.h"
#include "handheld/seam.h"
#include "handheld/shell.h"
#include "handheld/windows.h"
#include "platform/gapi.h"

namespace handheld {
namespace {

constexpr int kInputRaise = 100;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// The last stretch before a timer deadline is spent awake (yielding), not asleep: a sleeping thread
// wakes a scheduler tick late on a busy host, and a 1 ms timer would then lose ticks.

struct Item {
  int kind;
  int a;
  int b;
};

struct Capture {
  bool done = false;
  Screen screen;
};

// A RunOnDevice call waiting for the handheld's thread.
struct Job {
  const std::function<void()>* work;
  bool done = false;
};

struct Shared {
  std::mutex mutex;
  std::condition_variable wake;     // the handheld's thread waits here for work
  std::condition_variable changed;  // WaitIdle, RunFor and CaptureScreen wait here
  std::deque<Item> inbox;
  std::deque<std::shared_ptr<Capture>> captures;
  std::deque<std::shared_ptr<Job>> jobs;
  bool waiting = false;             // the handheld's thread waits for work
  bool idleTop = false;             // ... at the top level, nothing pending, no timer
  bool runActive = false;           // RunFor with the virtual clock
  uint64_t runTargetNs = 0;
  int advancing = 0;                // WaitIdle callers that let the virtual clock jump to deadlines
};
Shared shared;

std::atomic<bool> running{false};
std::atomic<bool> frameRequested{false};
bool threadless = false;
FrontEndSeam seam;
std::thread handheldThread;
int exitCode = 0;
InstanceRole role = InstanceRole::Unavailable;
bool claimed = false;
std::deque<Item> held;  // input waiting for the main window (handheld thread only)
// A thread-less device's modal loop that only ever sees timer ticks would wait for input for ever;
// after this many waits without input it gives up as if nothing could come.
constexpr int kThreadlessModalWaits = 100000;
int waitsWithoutInput = 0;

void ServeCaptures() {
  std::deque<std::shared_ptr<Capture>> pending;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.captures.empty()) return;
    pending.swap(shared.captures);
  }
  const Screen screen = ReadScreen();
  std::lock_guard<std::mutex> lock(shared.mutex);
  for (auto& c : pending) {
    c->screen = screen;
    c->done = true;
  }
  shared.changed.notify_all();
}

// Runs the queued RunOnDevice jobs; only called where the handheld's thread is between messages.
void ServeJobs() {
  std::deque<std::shared_ptr<Job>> pending;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.jobs.empty()) return;
    pending.swap(shared.jobs);
  }
  for (auto& job : pending) (*job->work)();
  std::lock_guard<std::mutex> lock(shared.mutex);
  for (auto& job : pending) job->done = true;
  shared.changed.notify_all();
}

void Push(const Item& item) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.inbox.push_back(item);
  shared.wake.notify_all();
}

void ResetEverything(const std::string& profile, ClockKind clock) {
  ResetMessages();
  ResetWindows();
  ResetClasses();
  ResetShell();
  ResetKeys();
  ResetClock(clock);
  if (!ResetDisplay(profile)) ResetDisplay("portrait565");
  held.clear();
  waitsWithoutInput = 0;
  frameRequested = false;
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.inbox.clear();
  shared.captures.clear();
  shared.jobs.clear();
  shared.waiting = shared.idleTop = shared.runActive = false;
  shared.advancing = 0;
}

bool Idle() {
  return shared.waiting && shared.idleTop && shared.inbox.empty() && shared.captures.empty() && shared.jobs.empty();
}

// Real clock: sleeps until the device time ns. The kernel's high-resolution sleep wakes within tens
// of microseconds; spinning or yielding near the deadline only hands the CPU to other processes on a
// busy machine, and the timers' grid absorbs a late wake-up without losing a tick.
void SleepUntil(uint64_t ns) {
  for (uint64_t now = NowNs(); now < ns; now = NowNs()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns - now));
  }
}

// Queued input can go in now: the queue is empty and nothing waits for the main window.
// Called with the mutex held, on the handheld's thread.
bool InputDeliverable() { return !shared.inbox.empty() && held.empty() && QueueEmpty(); }

// The thread-less device pumps on the caller's thread.
void PumpAvailable() {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace

const FrontEndSeam& Seam() { return seam; }
bool Threadless() { return threadless; }
bool SecondInstance() { return role == InstanceRole::Second; }
bool RaiseFirstInstance() { return AskFirstInstanceToRaise(); }

void FrameFinished() {
  const bool wanted = frameRequested.exchange(false) && seam.present != nullptr;
  if (wanted || seam.frameDrawn != nullptr) {
    const Screen screen = ReadScreen();
    if (wanted) seam.present(seam.context, screen);
    if (seam.frameDrawn != nullptr) seam.frameDrawn(seam.context, screen);
  }
  ServeCaptures();
}

void DrainInbox() {
  ServeCaptures();
  ServeJobs();
  while (QueueEmpty()) {
    Item item{};
    if (!held.empty()) {
      if (!DeliverInput(held.front().kind, held.front().a, held.front().b)) return;
      held.pop_front();
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      if (shared.inbox.empty()) return;
      item = shared.inbox.front();
      shared.inbox.pop_front();
    }
    waitsWithoutInput = 0;
    if (item.kind == kInputRaise) {
      if (seam.raise != nullptr) seam.raise(seam.context);
    } else if (!DeliverInput(item.kind, item.a, item.b)) {
      held.push_back(item);
    }
  }
}


bool WaitForWork(uint64_t nextDueNs, bool idleTop) {
  if (frameRequested.exchange(false) && seam.present != nullptr) seam.present(seam.context, ReadScreen());
  if (threadless) {
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      if (InputDeliverable() || !shared.captures.empty()) return true;
    }
    if (nextDueNs == kNever) return false;
    if (ModalDepth() > 0 && ++waitsWithoutInput > kThreadlessModalWaits) return false;
    if (CurrentClockKind() == ClockKind::Virtual) {
      SetVirtualNowNs(nextDueNs);
    } else {
      SleepUntil(nextDueNs);
    }
    return true;
  }
  std::unique_lock<std::mutex> lock(shared.mutex);
  shared.waiting = true;
  shared.idleTop = idleTop;
  shared.changed.notify_all();
  for (;;) {
    if (InputDeliverable() || !shared.captures.empty() || !shared.jobs.empty() || frameRequested) break;
    const uint64_t now = NowNs();
    if (CurrentClockKind() == ClockKind::Virtual) {
      if (shared.advancing > 0 && nextDueNs != kNever) {
        SetVirtualNowNs(nextDueNs);
        break;
      }
      if (shared.runActive && shared.runTargetNs > now) {
        SetVirtualNowNs(std::min(shared.runTargetNs, nextDueNs));
        break;
      }
      shared.wake.wait(lock);
    } else if (nextDueNs == kNever) {
      shared.wake.wait(lock);
    } else {
      if (now >= nextDueNs) break;
      shared.wake.wait_for(lock, std::chrono::nanoseconds(nextDueNs - now));
    }
  }
  shared.waiting = false;
  shared.idleTop = false;
  return true;
}

bool StartDevice(const DeviceOptions& options, const FrontEndSeam& frontEnd, std::function<int()> program,
                 std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (running) return fail("the device is already running");
  if (handheldThread.joinable()) handheldThread.join();
  if (FindDisplayProfile(options.profile) == nullptr) return fail("unknown display profile '" + options.profile + "'");
  if (!options.deviceRoot.empty() && !SetDeviceRoot(options.deviceRoot, error)) return false;

  ResetEverything(options.profile, options.clock);
  threadless = false;
  seam = frontEnd;
  exitCode = 0;
  role = InstanceRole::Unavailable;
  claimed = false;
  if (options.singleInstance) {
    role = ClaimInstance(DeviceRoot(), [] { Push({kInputRaise, 0, 0}); });
    claimed = true;
  }
  running = true;
  handheldThread = std::thread([program = std::move(program)] {
    // Timer waits should end when asked, not up to the default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    DrawTaskBar();
    const int code = program ? program() : 0;
    if (seam.exited != nullptr) seam.exited(seam.context, code);
    ServeCaptures();
    ServeJobs();
    std::lock_guard<std::mutex> lock(shared.mutex);
    exitCode = code;
    running = false;
    shared.changed.notify_all();
  });
  return true;
}

int JoinDevice() {
  if (handheldThread.joinable()) handheldThread.join();
  if (claimed) {
    ReleaseInstance();
    claimed = false;
  }
  return exitCode;
}

bool DeviceRunning() { return running; }

void PressKey(Key key) { Push({kInputKey, KeyCode(key), 0}); }
void PressCtrl(char letter) {
  Push({kInputCtrl, std::toupper(static_cast<unsigned char>(letter)), 0});
}
void Tap(int x, int y) { Push({kInputTap, x, y}); }
void PostCommand(uint32_t id) { Push({kInputCommand, static_cast<int>(id & 0xFFFF), 0}); }
void RequestClose() { Push({kInputClose, 0, 0}); }
void Navigate(NavKey key) { Push({kInputNavigate, static_cast<int>(key), 0}); }
bool ModalOpen() { return ModalDepth() > 0; }

void RequestFrame() {
  frameRequested = true;
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.wake.notify_all();
}

Screen CaptureScreen() {
  if (threadless || !running) return ReadScreen();
  auto capture = std::make_shared<Capture>();
  std::unique_lock<std::mutex> lock(shared.mutex);
  shared.captures.push_back(capture);
  shared.wake.notify_all();
  shared.changed.wait(lock, [&] { return capture->done || !running; });
  if (capture->done) return capture->screen;
  lock.unlock();
  // The program ended before a quiet moment came: nothing draws any more.
  return ReadScreen();
}

void RunOnDevice(const std::function<void()>& job) {
  if (threadless || !running || std::this_thread::get_id() == handheldThread.get_id()) {
    job();
    return;
  }
  auto queued = std::make_shared<Job>(Job{&job});
  std::unique_lock<std::mutex> lock(shared.mutex);
  shared.jobs.push_back(queued);
  shared.wake.notify_all();
  shared.changed.wait(lock, [&] { return queued->done || !running; });
  if (queued->done) return;
  // The program ended before a quiet moment came: nothing runs on its thread any more.
  std::erase(shared.jobs, queued);
  lock.unlock();
  job();
}

bool WaitIdle(uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (threadless) {
    for (;;) {
      PumpAvailable();
      if (!TimersRunning()) return true;
      if (timeoutMs != 0 && std::chrono::steady_clock::now() >= deadline) return false;
      const uint64_t next = NextTimerDueNs();
      if (CurrentClockKind() == ClockKind::Virtual) {
        SetVirtualNowNs(next);
      } else {
        SleepUntil(next);
      }
    }
  }
  std::unique_lock<std::mutex> lock(shared.mutex);
  const bool virtualClock = CurrentClockKind() == ClockKind::Virtual;
  if (virtualClock) {
    ++shared.advancing;
    shared.wake.notify_all();
  }
  auto done = [] { return !running || Idle(); };
  if (timeoutMs == 0) {
    shared.changed.wait(lock, done);
  } else {
    shared.changed.wait_until(lock, deadline, done);
  }
  if (virtualClock) --shared.advancing;
  return running && Idle();
}

void RunFor(uint32_t ms) {
  if (CurrentClockKind() == ClockKind::Real) {
    if (threadless) {
      const uint64_t target = NowNs() + uint64_t{ms} * kNsPerMs;
      while (NowNs() < target) {
        PumpAvailable();
        const uint64_t until = std::min(target, NextTimerDueNs());
        SleepUntil(until);
      }
      PumpAvailable();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return;
  }
  const uint64_t target = NowNs() + uint64_t{ms} * kNsPerMs;
  if (threadless) {
    for (;;) {
      PumpAvailable();
      const uint64_t next = NextTimerDueNs();
      if (next > target) break;
      SetVirtualNowNs(next);
    }
    SetVirtualNowNs(target);
    PumpAvailable();
    return;
  }
  std::unique_lock<std::mutex> lock(shared.mutex);
  shared.runTargetNs = target;
  shared.runActive = true;
  shared.wake.notify_all();
  shared.changed.wait(lock, [&] { return !running || (shared.waiting && NowNs() >= target); });
  shared.runActive = false;
}

void ResetDeviceForTests(const std::string& profile, ClockKind clock) {
  if (running) JoinDevice();
  if (handheldThread.joinable()) handheldThread.join();
  ResetEverything(profile, clock);
  threadless = true;
  seam = FrontEndSeam{};
  role = InstanceRole::Unavailable;
  DrawTaskBar();
  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  GXOpenInput();
  DisplayInfo = GXGetDisplayProperties();
  KeyMap = GXGetDefaultKeys(GX_NORMALKEYS);
}

void SetSeamForTests(const FrontEndSeam& testSeam) { seam = testSeam; }
Screen ScreenForTests() { return ReadScreen(); }

}  // namespace handheld
