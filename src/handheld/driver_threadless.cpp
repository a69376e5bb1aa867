// The thread-less driver, for tests: the program's code runs on the caller's thread, and every wait
// pumps the window system right there. With the virtual clock time jumps to the next deadline; with
// the real clock the wait sleeps to it.
#include <algorithm>
#include <chrono>
#include <limits>

#include "handheld/clock.h"
#include "handheld/device_state.h"
#include "handheld/driver.h"
#include "handheld/shell.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"

namespace handheld {
namespace {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// A modal loop that only ever sees timer ticks would wait for input for ever; after this many waits
// without input it gives up as if nothing could come.
constexpr int kModalWaitsWithoutInput = 100000;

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

void MoveTo(uint64_t ns) {
  if (CurrentClockKind() == ClockKind::Virtual) {
    SetVirtualNowNs(ns);
  } else {
    SleepUntil(ns);
  }
}

class ThreadlessDriver final : public Driver {
 public:
  bool WaitForWork(Device& device, uint64_t nextDueNs, bool idle) override;
  bool WaitIdle(Device& device, uint32_t timeoutMs) override;
  bool WaitInputTaken(Device& device, uint32_t timeoutMs) override;
  void RunFor(Device& device, uint32_t ms) override;
  // Everything runs on the caller's thread: a job too.
  void RunOnDevice(Device&, const std::function<void()>& job) override { job(); }
};

}  // namespace

std::unique_ptr<Driver> MakeThreadlessDriver() { return std::make_unique<ThreadlessDriver>(); }

DeviceHandle HandleForTests() {
  Dev();  // makes the default device when none was made
  return DeviceHandle(CurrentDevice());
}

void MakeDeviceForTests(const std::string& profileName, ClockKind clock) {
  if (DeviceRunning()) JoinDevice();
  const DisplayProfile* profile = FindDisplayProfile(profileName);
  if (profile == nullptr) profile = FindDisplayProfile(kDefaultProfile);
  ReplaceDevice(std::make_shared<Device>(*profile, clock, MakeThreadlessDriver()));
  DrawTaskBar();
  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  GXOpenInput();
  DisplayInfo = GXGetDisplayProperties();
  KeyMap = GXGetDefaultKeys(GX_NORMALKEYS);
}

bool ThreadlessDriver::WaitForWork(Device& device, uint64_t nextDueNs, bool /*idle*/) {
  {
    std::lock_guard<std::mutex> lock(device.inbox.mutex);
    if (device.inbox.InputWaiting()) return true;
  }
  if (nextDueNs == kNever) return false;
  if (ModalDepth() > 0 && ++device.waitsWithoutInput > kModalWaitsWithoutInput) return false;
  MoveTo(nextDueNs);
  return true;
}

bool ThreadlessDriver::WaitIdle(Device&, uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    PumpAvailable();
    if (!TimersRunning()) return true;
    if (timeoutMs != 0 && std::chrono::steady_clock::now() >= deadline) return false;
    MoveTo(NextTimerDueNs());
  }
}

bool ThreadlessDriver::WaitInputTaken(Device& device, uint32_t /*timeoutMs*/) {
  PumpAvailable();
  std::lock_guard<std::mutex> lock(device.inbox.mutex);
  return device.inbox.events.empty();
}

void ThreadlessDriver::RunFor(Device&, uint32_t ms) {
  const uint64_t target = NowNs() + uint64_t{ms} * kNsPerMs;
  for (;;) {
    PumpAvailable();
    const uint64_t next = NextTimerDueNs();
    if (next > target) break;
    MoveTo(next);
    if (CurrentClockKind() == ClockKind::Real && NowNs() >= target) break;
  }
  MoveTo(target);
  PumpAvailable();
}

}  // namespace handheld
