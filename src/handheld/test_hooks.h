// Controls of the device that only tests (and the benchmarks under perf/) use. Front ends never
// include this header.
#pragma once
#include <cstdint>
#include <string>

#include "handheld/device.h"

namespace handheld {

// Makes a fresh device without a thread, so that GAPI, the window system and the clock work on the
// calling thread: waits run the pump right there (driver_threadless.cpp). A device that still runs
// is joined first. The display is opened and the system's DisplayInfo and KeyMap copies filled as
// start-up would. An unknown profile falls back to kDefaultProfile.
void MakeDeviceForTests(const std::string& profile = kDefaultProfile, ClockKind clock = ClockKind::Virtual);
void AdvanceVirtualClockForTests(uint32_t ms);
// A handle on the current device (a thread-less one, say), for code that takes a front end's handle.
DeviceHandle HandleForTests();
// The screen in screen order.
Screen ScreenForTests();
// The seam of a thread-less device (answerBox, frameDrawn, present); empty on a fresh device.
void SetSeamForTests(const FrontEndSeam& seam);
// While set, GXBeginDraw returns null (a display that cannot be locked).
void SetBeginDrawFailsForTests(bool fails);

}  // namespace handheld
