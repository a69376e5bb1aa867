// The one object that is the handheld: its screen, clock, message queue and timers, windows and
// classes, shell bars, keys, the inbox from other threads, the front end's seam and, on the threaded
// driver, its thread. Every module of the window system reaches its part through Dev().
//
// Lifetime: one device exists at a time. StartDevice (threaded driver) or MakeDeviceForTests (tests)
// makes a fresh one and the one before it is gone with everything it held (windows, timers, the
// screen); neither may replace a device whose thread still runs. Until the first is made a default
// one (portrait565, real clock, thread-less) stands in, so that a stray call finds a device. The
// current device is never destroyed at process exit: a thread that is still drawing (a run ended by
// _exit, a lost display) never meets a destroyed device. A DeviceHandle shares the device it started,
// so a front end's handle never names a device that is gone.
//
// Not part of the object: the device files (files.cpp keeps the root and open files, guarded, since
// loaders and tests use them from any thread), the single-instance claim (instance_lock.cpp, one per
// process) and the shell font (text.cpp, loaded once per process).
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "handheld/clock.h"
#include "handheld/display.h"
#include "handheld/driver.h"
#include "handheld/inbox.h"
#include "handheld/instance_lock.h"
#include "handheld/keys.h"
#include "handheld/messages.h"
#include "handheld/shell.h"
#include "handheld/windows.h"

namespace handheld {

struct Device {
  Device(const DisplayProfile& profile, ClockKind clockKind, std::unique_ptr<Driver> chosenDriver);
  ~Device();  // joins a thread that has ended
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const std::unique_ptr<Driver> driver;  // threaded (StartDevice) or thread-less (tests), chosen once
  DisplayState display;
  ClockState clock;
  MessageState messages;
  WindowTree windows;
  ShellState shell;
  KeyState keys;
  Inbox inbox;
  FrontEndSeam seam;

  // The threaded driver's thread and the program's end.
  std::thread thread;
  std::atomic<bool> running{false};  // changed under inbox.mutex
  int exitCode = 0;
  InstanceRole role = InstanceRole::Unavailable;
  bool claimed = false;

  // The thread-less driver: waits of a modal loop that saw nothing but timer ticks.
  int waitsWithoutInput = 0;

  // The program's first note that it ran out of memory (ReportOutOfMemory), for the front end.
  std::mutex outOfMemoryMutex;
  std::string outOfMemoryWhile;
};

// The device the window system's calls reach (the one made last); read on every call, so a plain
// pointer, published atomically. Its owner is CurrentDevice's.
extern std::atomic<Device*> currentDevice;
Device& DefaultDevice();
inline Device& Dev() {
  Device* device = currentDevice.load(std::memory_order_acquire);
  return device != nullptr ? *device : DefaultDevice();
}
// Makes `device` the current one; the one before it goes once no handle holds it.
void ReplaceDevice(std::shared_ptr<Device> device);
// The current device, shared (null before the first was made): safe on any thread.
std::shared_ptr<Device> CurrentDevice();

}  // namespace handheld
