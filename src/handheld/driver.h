// The handheld thread's side of the meeting point with the front end, and the two drivers behind it.
//
// The window system's pump calls DrainInbox before it looks at its queue and WaitForWork when it has
// nothing to do. What waiting means depends on the device's driver:
// - threaded (driver_threaded.cpp, StartDevice): the program runs on a thread of its own; waiting
//   sleeps on the inbox until input, a job, a frame request or a timer deadline comes, and lets
//   WaitIdle, WaitInputTaken and RunFor on other threads see that the thread waits.
// - thread-less (driver_threadless.cpp, MakeDeviceForTests in test_hooks.h): everything runs on the
//   caller's thread, for tests; waiting moves the virtual clock to the next deadline (or sleeps to it)
//   and gives up when nothing could ever come.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "handheld/device.h"
#include "handheld/inbox.h"

namespace handheld {

const FrontEndSeam& Seam();

// GXEndDraw: hands the raw frame to the front end (a requested frame, a frame dump).
void FrameFinished();
// Runs the jobs that other threads queued (RunOnDevice), then applies their input in order, one event
// at a time: the next event is delivered only when the messages of the one before have been taken
// from the queue, so that it meets the windows that event opened (F10, then Down in the menu).
void DrainInbox();
// Called by the pump when it has nothing to deliver. nextDueNs: the earliest timer deadline
// (UINT64_MAX when none); idle: nothing to paint and no timer runs. Returns when input arrived, the
// deadline passed or the virtual clock moved; false when a thread-less device would wait for ever.
bool WaitForWork(uint64_t nextDueNs, bool idle);

// Delivers one event into the window system, deciding what a key means now (input.cpp); false when
// it needs a main window that does not exist yet.
bool DeliverInput(const InputEvent& event);

// True when another copy of the program holds the single-instance claim.
bool SecondInstance();
// Asks that copy to come to the front; true when it answered.
bool RaiseFirstInstance();

// Real clock: sleeps until the device time ns.
void SleepUntil(uint64_t ns);
// Runs every queued job (handheld's thread, or any thread once the program has ended).
void RunPendingJobs();

struct Device;

// What waiting and running a job mean on one device, chosen once when the device is made.
// WaitForWork is called on the handheld's thread (the caller's, thread-less); the others on any thread.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool WaitForWork(Device& device, uint64_t nextDueNs, bool idle) = 0;
  virtual bool WaitIdle(Device& device, uint32_t timeoutMs) = 0;
  virtual bool WaitInputTaken(Device& device, uint32_t timeoutMs) = 0;
  virtual void RunFor(Device& device, uint32_t ms) = 0;
  virtual void RunOnDevice(Device& device, const std::function<void()>& job) = 0;
};

std::unique_ptr<Driver> MakeThreadedDriver();    // driver_threaded.cpp
// Waits for a threaded device's program to end, lets go of its single-instance claim, and returns
// its exit code.
int JoinThread(Device& device);
std::unique_ptr<Driver> MakeThreadlessDriver();  // driver_threadless.cpp

}  // namespace handheld
