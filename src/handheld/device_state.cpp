// The device object's making and replacing (see device_state.h for its lifetime).
#include "handheld/device_state.h"

#include <mutex>

namespace handheld {
namespace {

// The owner of the current device, never destroyed (a stuck thread may still draw at exit).
std::mutex& OwnerMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::shared_ptr<Device>& Owner() {
  static auto* owner = new std::shared_ptr<Device>;
  return *owner;
}

}  // namespace

std::atomic<Device*> currentDevice{nullptr};

Device::Device(const DisplayProfile& profile, ClockKind clockKind, std::unique_ptr<Driver> chosenDriver)
    : driver(std::move(chosenDriver)), display(profile), clock(clockKind) {}

Device::~Device() {
  if (thread.joinable()) thread.join();
}

Device& DefaultDevice() {
  std::lock_guard<std::mutex> lock(OwnerMutex());
  if (!Owner()) {
    Owner() = std::make_shared<Device>(DisplayProfiles().front(), ClockKind::Real, MakeThreadlessDriver());
    currentDevice.store(Owner().get(), std::memory_order_release);
  }
  return *Owner();
}

void ReplaceDevice(std::shared_ptr<Device> device) {
  std::shared_ptr<Device> old;
  {
    std::lock_guard<std::mutex> lock(OwnerMutex());
    old = std::move(Owner());
    Owner() = std::move(device);
    currentDevice.store(Owner().get(), std::memory_order_release);
  }
  // `old` goes here, outside the lock, unless a handle still holds it.
}

std::shared_ptr<Device> CurrentDevice() {
  std::lock_guard<std::mutex> lock(OwnerMutex());
  return Owner();
}

}  // namespace handheld
