// The handheld thread's side of the meeting point with the front end (device.cpp): the seam's
// callbacks, the inbox of cross-thread input, and the wait for work.
#pragma once
#include <cstdint>
#include "handheld/device.h"

namespace handheld {

const FrontEndSeam& Seam();
// True for a device made by ResetDeviceForTests: everything runs on the caller's thread.
bool Threadless();

// GXEndDraw: hands the frame to the front end (requested frame, frame dump) and serves captures.
void FrameFinished();
// Applies the input that other threads queued, in order, one event at a time: the next event is
// delivered only when the messages of the one before have been taken from the queue, so that it
// meets the windows that event opened (a tap on the menu, then a tap on its item).
void DrainInbox();
// Called by the pump when it has nothing to deliver. nextDueNs: the earliest timer deadline
// (UINT64_MAX when none); idleTop: the top-level loop waits with nothing pending and no timer.
// Returns when input arrived, the deadline passed or the virtual clock moved; false when a
// thread-less device would wait for ever.
bool WaitForWork(uint64_t nextDueNs, bool idleTop);

// True when another copy of the program holds the single-instance claim.
bool SecondInstance();
// Asks that copy to come to the front; true when it answered.
bool RaiseFirstInstance();

// Input kinds of the inbox.
enum InputKind { kInputKey, kInputCtrl, kInputTap, kInputCommand, kInputClose, kInputNavigate };
// Delivers one input event into the window system; false when it needs a main window that does not
// exist yet (input.cpp).
bool DeliverInput(int kind, int a, int b);

}  // namespace handheld
