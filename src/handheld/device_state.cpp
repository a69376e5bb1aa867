// The device object's making and replacing (see device_state.h for its lifetime).
#include "handheld/device_state.h"

namespace handheld {

Device* currentDevice = nullptr;

Device::Device(const DisplayProfile& profile, ClockKind clockKind, bool threadedDriver)
    : threaded(threadedDriver), display(profile), clock(clockKind) {}

Device::~Device() {
  if (thread.joinable()) thread.join();
}

Device& DefaultDevice() {
  if (currentDevice == nullptr) currentDevice = new Device(DisplayProfiles().front(), ClockKind::Real, false);
  return *currentDevice;
}

void ReplaceDevice(std::unique_ptr<Device> device) {
  Device* old = currentDevice;
  currentDevice = device.release();
  delete old;
}

}  // namespace handheld
