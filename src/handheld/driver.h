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

#include "handheld/device.h"
#include "handheld/inbox.h"

namespace handheld {

const FrontEndSeam& Seam();
// True for a device made by MakeDeviceForTests: everything runs on the caller's thread.
bool Threadless();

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

namespace threaded {
bool WaitForWork(uint64_t nextDueNs, bool idle);
bool WaitIdle(uint32_t timeoutMs);
bool WaitInputTaken(uint32_t timeoutMs);
void RunFor(uint32_t ms);
void RunOnDevice(const std::function<void()>& job);
}  // namespace threaded

namespace threadless {
bool WaitForWork(uint64_t nextDueNs, bool idle);
bool WaitIdle(uint32_t timeoutMs);
bool WaitInputTaken(uint32_t timeoutMs);
void RunFor(uint32_t ms);
}  // namespace threadless

}  // namespace handheld
