// The public face of the device (device.h) that does not depend on the driver: input handed to the
// inbox, frames handed out raw, jobs, and the pump's hooks (DrainInbox, FrameFinished), with the
// waits passed on to the device's driver (driver.h).
#include <cctype>
#include <chrono>
#include <thread>

#include "handheld/clock.h"
#include "handheld/device_state.h"
#include "handheld/display.h"
#include "handheld/driver.h"
#include "handheld/instance_lock.h"
#include "handheld/messages.h"
#include "handheld/test_hooks.h"
#include "platform/services.h"

namespace handheld {
namespace {

void Give(const InputEvent& event) { Dev().inbox.Give(event); }

// A frame asked for is handed over at the next GXEndDraw or, when none comes, the next quiet moment.
void PresentIfRequested() {
  Device& device = Dev();
  if (device.seam.present == nullptr || !device.inbox.frameRequested.exchange(false)) return;
  device.seam.present(device.seam.context, CurrentFrame());
}

}  // namespace

const FrontEndSeam& Seam() { return Dev().seam; }
bool Threadless() { return !Dev().threaded; }
bool SecondInstance() { return Dev().role == InstanceRole::Second; }
bool RaiseFirstInstance() { return AskFirstInstanceToRaise(); }

void FrameFinished() {
  Device& device = Dev();
  const FrontEndSeam& seam = device.seam;
  if (seam.present != nullptr && device.inbox.frameRequested.load(std::memory_order_relaxed) &&
      device.inbox.frameRequested.exchange(false)) {
    seam.present(seam.context, CurrentFrame());
  }
  if (seam.frameDrawn != nullptr) seam.frameDrawn(seam.context, CurrentFrame());
}

void RunPendingJobs() {
  Inbox& inbox = Dev().inbox;
  for (;;) {
    Job* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(inbox.mutex);
      if (inbox.jobs.empty()) return;
      job = inbox.jobs.front();
      inbox.jobs.pop_front();
    }
    (*job->work)();
    std::lock_guard<std::mutex> lock(inbox.mutex);
    job->done = true;
    inbox.changed.notify_all();
  }
}

void DrainInbox() {
  RunPendingJobs();
  Device& device = Dev();
  Inbox& inbox = device.inbox;
  while (QueueEmpty()) {
    InputEvent event;
    {
      std::lock_guard<std::mutex> lock(inbox.mutex);
      if (inbox.events.empty()) return;
      event = inbox.events.front();
    }
    device.waitsWithoutInput = 0;
    const bool delivered = DeliverInput(event);
    std::lock_guard<std::mutex> lock(inbox.mutex);
    if (!delivered) {
      inbox.blocked = true;
      return;
    }
    inbox.events.pop_front();
    inbox.blocked = false;
    ++inbox.taken;
    inbox.changed.notify_all();
  }
}

bool WaitForWork(uint64_t nextDueNs, bool idle) {
  PresentIfRequested();
  return Dev().threaded ? threaded::WaitForWork(nextDueNs, idle) : threadless::WaitForWork(nextDueNs, idle);
}

// Real clock: the kernel's high-resolution sleep wakes within tens of microseconds; spinning or
// yielding near the deadline only hands the CPU to other processes on a busy machine, and the
// timers' grid absorbs a late wake-up without losing a tick.
void SleepUntil(uint64_t ns) {
  for (uint64_t now = NowNs(); now < ns; now = NowNs()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns - now));
  }
}

void PressDesktopKey(DesktopKey key) { Give(DesktopKeyInput{key}); }
void PressCtrl(char letter) { Give(CtrlInput{static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))}); }
void PressButton(Key key) { Give(ButtonInput{key}); }
void Tap(int x, int y) { Give(TapInput{x, y}); }
void PostCommand(uint32_t id) { Give(CommandInput{static_cast<uint16_t>(id & 0xFFFF), false}); }
void PostClosingCommand(uint32_t id) { Give(CommandInput{static_cast<uint16_t>(id & 0xFFFF), true}); }
uint64_t CommandsNotDelivered() { return Dev().inbox.commandsDropped.load(); }
void RequestClose() { Give(CloseInput{}); }

void RequestFrame() {
  Inbox& inbox = Dev().inbox;
  inbox.frameRequested = true;
  std::lock_guard<std::mutex> lock(inbox.mutex);
  inbox.wake.notify_all();
}

void RunOnDevice(const std::function<void()>& job) {
  if (Dev().threaded) {
    threaded::RunOnDevice(job);
  } else {
    job();
  }
}

RawFrame GrabFrame() {
  RawFrame frame;
  frame.CopyFrom(CurrentFrame());
  return frame;
}

Screen ScreenNow() { return ToScreen(OnDevice(GrabFrame)); }

bool WaitIdle(uint32_t timeoutMs) {
  return Dev().threaded ? threaded::WaitIdle(timeoutMs) : threadless::WaitIdle(timeoutMs);
}

bool WaitInputTaken(uint32_t timeoutMs) {
  return Dev().threaded ? threaded::WaitInputTaken(timeoutMs) : threadless::WaitInputTaken(timeoutMs);
}

size_t InputBacklog() {
  Inbox& inbox = Dev().inbox;
  std::lock_guard<std::mutex> lock(inbox.mutex);
  return inbox.events.size();
}

void RunFor(uint32_t ms) {
  if (Dev().threaded) {
    threaded::RunFor(ms);
  } else {
    threadless::RunFor(ms);
  }
}

std::string OutOfMemoryWhile() {
  Device& device = Dev();
  std::lock_guard<std::mutex> lock(device.outOfMemoryMutex);
  return device.outOfMemoryWhile;
}

void SetSeamForTests(const FrontEndSeam& seam) { Dev().seam = seam; }
Screen ScreenForTests() { return ToScreen(GrabFrame()); }
void SetBeginDrawFailsForTests(bool fails) { Dev().display.beginDrawFails = fails; }

}  // namespace handheld

void ReportOutOfMemory(const WCHAR* work) {
  handheld::Device& device = handheld::Dev();
  std::lock_guard<std::mutex> lock(device.outOfMemoryMutex);
  if (!device.outOfMemoryWhile.empty() || work == nullptr) return;
  // The program's own words, in ASCII; anything else is shown as '?'.
  for (const WCHAR* c = work; *c != 0; ++c) device.outOfMemoryWhile += *c >= 0x20 && *c < 0x7F ? static_cast<char>(*c) : '?';
}
