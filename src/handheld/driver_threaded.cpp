// The threaded driver: the program runs on a thread of its own (StartDevice ... JoinDevice), and the
// callers of WaitIdle, WaitInputTaken, RunFor and RunOnDevice wait on other threads for what that
// thread reports under the inbox's mutex. The handheld's thread never calls a seam callback while it
// holds the mutex.
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <chrono>
#include <limits>

#include "handheld/clock.h"
#include "handheld/device_state.h"
#include "handheld/driver.h"
#include "handheld/echo.h"
#include "handheld/files.h"
#include "handheld/shell.h"

namespace handheld {
namespace {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Set on the handheld's thread, so that a job it asks for itself runs at once instead of waiting for
// itself.
thread_local bool onHandheldThread = false;

// Called with the mutex held.
bool Idle(const Inbox& inbox) {
  return inbox.waiting && inbox.idle && (inbox.events.empty() || inbox.blocked) && inbox.jobs.empty();
}

void RunProgram(Device* device, const std::function<int()>& program) {
  onHandheldThread = true;
#ifdef __linux__
  // Timer waits should end when asked, not up to the default 50 us later.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  DrawTaskBar();
  const int code = program ? program() : 0;
  if (device->seam.exited != nullptr) device->seam.exited(device->seam.context, code);
  // Jobs that came while the program ended still run here, before anyone can see the thread gone;
  // once `running` is false no job is queued any more (RunOnDevice runs it on its own thread).
  Inbox& inbox = device->inbox;
  std::unique_lock<std::mutex> lock(inbox.mutex);
  while (!inbox.jobs.empty()) {
    lock.unlock();
    RunPendingJobs();
    lock.lock();
  }
  device->exitCode = code;
  device->running = false;
  inbox.changed.notify_all();
}

class ThreadedDriver final : public Driver {
 public:
  bool WaitForWork(Device& device, uint64_t nextDueNs, bool idle) override;
  bool WaitIdle(Device& device, uint32_t timeoutMs) override;
  bool WaitInputTaken(Device& device, uint32_t timeoutMs) override;
  void RunFor(Device& device, uint32_t ms) override;
  void RunOnDevice(Device& device, const std::function<void()>& job) override;
};

}  // namespace

std::unique_ptr<Driver> MakeThreadedDriver() { return std::make_unique<ThreadedDriver>(); }

DeviceHandle StartDevice(const DeviceOptions& options, const FrontEndSeam& frontEnd, std::function<int()> program,
                         std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return DeviceHandle();
  };
  if (DeviceRunning()) return fail("the device is already running");
  const DisplayProfile* profile = FindDisplayProfile(options.profile);
  if (profile == nullptr) return fail("unknown display profile '" + EchoText(options.profile) + "'");
  if (!options.deviceRoot.empty() && !SetDeviceRoot(options.deviceRoot, error)) return DeviceHandle();

  // A claim of the device before goes first: its listener must not call into a device that is gone.
  if (std::shared_ptr<Device> before = CurrentDevice(); before && before->claimed) {
    ReleaseInstance();
    before->claimed = false;
  }
  auto device = std::make_shared<Device>(*profile, options.clock, MakeThreadedDriver());
  device->seam = frontEnd;
  ReplaceDevice(device);
  if (options.singleInstance) {
    Device* raw = device.get();
    device->role = ClaimInstance(DeviceRoot(), [raw] { raw->inbox.Give(RaiseInput{}); });
    device->claimed = true;
  }
  device->running = true;
  device->thread = std::thread(RunProgram, device.get(), std::move(program));
  return DeviceHandle(std::move(device));
}

int JoinThread(Device& device) {
  if (device.thread.joinable()) device.thread.join();
  if (device.claimed) {
    ReleaseInstance();
    device.claimed = false;
  }
  return device.exitCode;
}

int JoinDevice() { return JoinThread(Dev()); }

bool DeviceRunning() {
  const std::shared_ptr<Device> device = CurrentDevice();  // asks without making one
  return device && device->running;
}

bool ThreadedDriver::WaitForWork(Device& device, uint64_t nextDueNs, bool idle) {
  Inbox& inbox = device.inbox;
  std::unique_lock<std::mutex> lock(inbox.mutex);
  inbox.waiting = true;
  inbox.idle = idle;
  inbox.changed.notify_all();
  for (;;) {
    if (inbox.InputWaiting() || !inbox.jobs.empty() || inbox.frameRequested) break;
    const uint64_t now = NowNs();
    if (CurrentClockKind() == ClockKind::Virtual) {
      if (inbox.advancing > 0 && nextDueNs != kNever) {
        SetVirtualNowNs(nextDueNs);
        break;
      }
      if (inbox.runActive && inbox.runTargetNs > now) {
        SetVirtualNowNs(std::min(inbox.runTargetNs, nextDueNs));
        break;
      }
      inbox.wake.wait(lock);
    } else if (nextDueNs == kNever) {
      inbox.wake.wait(lock);
    } else {
      if (now >= nextDueNs) break;
      inbox.wake.wait_for(lock, std::chrono::nanoseconds(nextDueNs - now));
    }
  }
  inbox.waiting = false;
  inbox.idle = false;
  return true;
}

bool ThreadedDriver::WaitIdle(Device& device, uint32_t timeoutMs) {
  Inbox& inbox = device.inbox;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(inbox.mutex);
  const bool virtualClock = CurrentClockKind() == ClockKind::Virtual;
  if (virtualClock) {
    ++inbox.advancing;
    inbox.wake.notify_all();
  }
  auto done = [&] { return !device.running || Idle(inbox); };
  if (timeoutMs == 0) {
    inbox.changed.wait(lock, done);
  } else {
    inbox.changed.wait_until(lock, deadline, done);
  }
  if (virtualClock) --inbox.advancing;
  return device.running && Idle(inbox);
}

bool ThreadedDriver::WaitInputTaken(Device& device, uint32_t timeoutMs) {
  Inbox& inbox = device.inbox;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(inbox.mutex);
  const uint64_t target = inbox.given;
  auto done = [&] { return !device.running || inbox.taken >= target; };
  if (timeoutMs == 0) {
    inbox.changed.wait(lock, done);
  } else {
    inbox.changed.wait_until(lock, deadline, done);
  }
  return device.running && inbox.taken >= target;
}

void ThreadedDriver::RunFor(Device& device, uint32_t ms) {
  if (CurrentClockKind() == ClockKind::Real) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  Inbox& inbox = device.inbox;
  const uint64_t target = NowNs() + uint64_t{ms} * kNsPerMs;
  std::unique_lock<std::mutex> lock(inbox.mutex);
  inbox.runTargetNs = target;
  inbox.runActive = true;
  inbox.wake.notify_all();
  inbox.changed.wait(lock, [&] { return !device.running || (inbox.waiting && NowNs() >= target); });
  inbox.runActive = false;
}

void ThreadedDriver::RunOnDevice(Device& device, const std::function<void()>& job) {
  if (onHandheldThread) {
    job();
    return;
  }
  Job entry{&job};
  std::unique_lock<std::mutex> lock(device.inbox.mutex);
  if (!device.running) {
    lock.unlock();
    job();
    return;
  }
  device.inbox.jobs.push_back(&entry);
  device.inbox.wake.notify_all();
  device.inbox.changed.wait(lock, [&] { return entry.done; });
}

}  // namespace handheld
