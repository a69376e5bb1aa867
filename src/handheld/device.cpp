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

// A frame asked for is handed over at the next GXEndDraw or, when none comes, the next quiet moment.
void PresentIfRequested() {
  Device& device = Dev();
  // Without a present callback the test stops before the exchange, so the request stays pending.
  // The exchange clears the flag as it reads it, so one request hands over one frame.
  if (device.seam.present == nullptr || !device.inbox.frameRequested.exchange(false)) return;
  device.seam.present(device.seam.context, CurrentFrame());
}

}  // namespace

const FrontEndSeam& Seam() { return Dev().seam; }
bool SecondInstance() { return Dev().role == InstanceRole::Second; }
bool RaiseFirstInstance() { return AskFirstInstanceToRaise(); }

void FrameFinished() {
  Device& device = Dev();
  const FrontEndSeam& seam = device.seam;
  // The relaxed load spares frames nobody asked for the costlier exchange; the exchange alone
  // decides whether this call answers the request.
  if (seam.present != nullptr && device.inbox.frameRequested.load(std::memory_order_relaxed) &&
      device.inbox.frameRequested.exchange(false)) {
    seam.present(seam.context, CurrentFrame());
  }
  if (seam.frameDrawn != nullptr) seam.frameDrawn(seam.context, CurrentFrame());
}

// Runs queued jobs in order until the queue is empty, including those added meanwhile. The mutex
// is held only to take a job and to mark it done, so the work itself may use calls that lock the
// inbox, such as RequestFrame.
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
    // Set under the mutex and followed by the notification, so a waiter checking it under that
    // mutex cannot miss the change. The job is not touched after this block, so its owner may then
    // release it.
    job->done = true;
    inbox.changed.notify_all();
  }
}

// Jobs go first, then input, one event at a time and only while the message queue is empty.
// Messages an event leaves in the queue therefore end the loop, and the next event waits for a
// later call.
void DrainInbox() {
  RunPendingJobs();
  Device& device = Dev();
  Inbox& inbox = device.inbox;
  while (QueueEmpty()) {
    InputEvent event;
    {
      std::lock_guard<std::mutex> lock(inbox.mutex);
      if (inbox.events.empty()) return;
      // Copied, not removed: the event stays at the front until it is delivered, so a refused one
      // is tried again first and the order holds.
      event = inbox.events.front();
    }
    device.waitsWithoutInput = 0;
    const bool delivered = DeliverInput(event);
    std::lock_guard<std::mutex> lock(inbox.mutex);
    if (!delivered) {
      inbox.blocked = true;
      return;
    }
    // The mutex was free during delivery, so this relies on the front still being the delivered
    // event: nothing else may remove events from the front in between.
    inbox.events.pop_front();
    inbox.blocked = false;
    ++inbox.taken;
    inbox.changed.notify_all();
  }
}

bool WaitForWork(uint64_t nextDueNs, bool idle) {
  // Has to come before the wait, which may be long: with no further GXEndDraw, the requested frame
  // would otherwise be held back until the wait ends.
  PresentIfRequested();
  Device& device = Dev();
  return device.driver->WaitForWork(device, nextDueNs, idle);
}

// Real clock: the kernel's high-resolution sleep wakes within tens of microseconds; spinning or
// yielding near the deadline only hands the CPU to other processes on a busy machine, and the
// timers' grid absorbs a late wake-up without losing a tick.
void SleepUntil(uint64_t ns) {
  // The clock is read again after every sleep, so a sleep that ends early is followed by another
  // for the rest. The loop condition also keeps ns - now from wrapping below zero.
  for (uint64_t now = NowNs(); now < ns; now = NowNs()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns - now));
  }
}

// The input, frame and job calls, on one device: a handle's, or the current one.
namespace {

void Give(Device& device, const InputEvent& event) { device.inbox.Give(event); }

void RequestFrameOf(Device& device) {
  Inbox& inbox = device.inbox;
  // The flag is set before the notification, and the mutex is taken in between, so a waiter that
  // checks the flag under that mutex cannot fall asleep between its check and this wake-up.
  inbox.frameRequested = true;
  std::lock_guard<std::mutex> lock(inbox.mutex);
  inbox.wake.notify_all();
}

// The cast matters because toupper is undefined for negative values other than EOF, which a signed
// char can hold.
char Upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// An event still being delivered counts too, as DrainInbox removes it only afterwards.
size_t BacklogOf(Device& device) {
  std::lock_guard<std::mutex> lock(device.inbox.mutex);
  return device.inbox.events.size();
}

// Only the low 16 bits of the id are kept: 0x12345 is sent as 0x2345.
InputEvent Command(uint32_t id, bool closes) { return CommandInput{static_cast<uint16_t>(id & 0xFFFF), closes}; }

// Returns a copy made under the lock, since ReportOutOfMemory may be appending to the string on
// another thread.
std::string OutOfMemoryOf(Device& device) {
  std::lock_guard<std::mutex> lock(device.outOfMemoryMutex);
  return device.outOfMemoryWhile;
}

}  // namespace

void PressKey(Key key) { Give(Dev(), KeyInput{key}); }
void PressCtrl(char letter) { Give(Dev(), CtrlInput{Upper(letter)}); }
void Tap(int x, int y) { Give(Dev(), TapInput{x, y}); }
void PostCommand(uint32_t id) { Give(Dev(), Command(id, false)); }
void PostClosingCommand(uint32_t id) { Give(Dev(), Command(id, true)); }
uint64_t CommandsNotDelivered() { return Dev().inbox.commandsDropped.load(); }
void RequestClose() { Give(Dev(), CloseInput{}); }
void RequestFrame() { RequestFrameOf(Dev()); }
void RunOnDevice(const std::function<void()>& job) { Dev().driver->RunOnDevice(Dev(), job); }

RawFrame GrabFrame() {
  RawFrame frame;
  frame.CopyFrom(CurrentFrame());
  return frame;
}

// OnDevice covers only the raw copy; the conversion by ToScreen works on that copy afterwards.
Screen ScreenNow() { return ToScreen(OnDevice(GrabFrame)); }
bool WaitIdle(uint32_t timeoutMs) { return Dev().driver->WaitIdle(Dev(), timeoutMs); }
bool WaitInputTaken(uint32_t timeoutMs) { return Dev().driver->WaitInputTaken(Dev(), timeoutMs); }
size_t InputBacklog() { return BacklogOf(Dev()); }
void RunFor(uint32_t ms) { Dev().driver->RunFor(Dev(), ms); }
std::string OutOfMemoryWhile() { return OutOfMemoryOf(Dev()); }

DeviceHandle::DeviceHandle(std::shared_ptr<Device> device) : device_(std::move(device)) {}

DeviceHandle& DeviceHandle::operator=(DeviceHandle&& other) noexcept {
  if (this != &other) {
    // The old device moves into a local handle, whose destructor runs at the end of this block and
    // joins it if it has stopped. The self-assignment check keeps the handle from emptying itself.
    DeviceHandle old(std::move(*this));
    device_ = std::move(other.device_);
  }
  return *this;
}

DeviceHandle::~DeviceHandle() {
  // Joins only a device that has stopped; one still running is let go without waiting. A
  // moved-from handle has no device and does nothing.
  if (device_ && !device_->running) JoinThread(*device_);
}

bool DeviceHandle::Running() const { return device_ && device_->running; }
// Like Running, this accepts a handle without a device and returns 0. The input, frame, job and
// wait calls below dereference device_ unchecked, so they need a handle that still holds one.
int DeviceHandle::Join() { return device_ ? JoinThread(*device_) : 0; }
void DeviceHandle::Press(Key key) { Give(*device_, KeyInput{key}); }
void DeviceHandle::PressCtrl(char letter) { Give(*device_, CtrlInput{Upper(letter)}); }
void DeviceHandle::Tap(int x, int y) { Give(*device_, TapInput{x, y}); }
void DeviceHandle::PostCommand(uint32_t id) { Give(*device_, Command(id, false)); }
void DeviceHandle::PostClosingCommand(uint32_t id) { Give(*device_, Command(id, true)); }
uint64_t DeviceHandle::CommandsNotDelivered() const { return device_->inbox.commandsDropped.load(); }
void DeviceHandle::RequestClose() { Give(*device_, CloseInput{}); }
void DeviceHandle::RequestFrame() { RequestFrameOf(*device_); }
void DeviceHandle::RunOnDevice(const std::function<void()>& job) { device_->driver->RunOnDevice(*device_, job); }
Screen DeviceHandle::ScreenNow() { return ToScreen(OnDevice(GrabFrame)); }
bool DeviceHandle::WaitIdle(uint32_t timeoutMs) { return device_->driver->WaitIdle(*device_, timeoutMs); }
bool DeviceHandle::WaitInputTaken(uint32_t timeoutMs) { return device_->driver->WaitInputTaken(*device_, timeoutMs); }
size_t DeviceHandle::InputBacklog() { return BacklogOf(*device_); }
void DeviceHandle::RunFor(uint32_t ms) { device_->driver->RunFor(*device_, ms); }
std::string DeviceHandle::OutOfMemoryWhile() const { return OutOfMemoryOf(*device_); }

void SetSeamForTests(const FrontEndSeam& seam) { Dev().seam = seam; }
// Grabs directly on the calling thread, unlike ScreenNow, so nothing may be drawing at the same
// time.
Screen ScreenForTests() { return ToScreen(GrabFrame()); }
void SetBeginDrawFailsForTests(bool fails) { Dev().display.beginDrawFails = fails; }

}  // namespace handheld

void ReportOutOfMemory(const WCHAR* work) {
  handheld::Device& device = handheld::Dev();
  std::lock_guard<std::mutex> lock(device.outOfMemoryMutex);
  // The first report wins and later ones are dropped; an empty string means nothing has been
  // reported yet.
  if (!device.outOfMemoryWhile.empty() || work == nullptr) return;
  // The program's own words, in ASCII; anything else is shown as '?'.
  for (const WCHAR* c = work; *c != 0; ++c) device.outOfMemoryWhile += *c >= 0x20 && *c < 0x7F ? static_cast<char>(*c) : '?';
}
