// The start-up of a headless run.
#include "frontend/batch/headless.h"

#include <cstdio>
#include <system_error>

#include "frontend/atomic_file.h"
#include "frontend/core/interrupt.h"
#include "frontend/device_file_warnings.h"

namespace batch {

bool HaveDeviceRoot(const std::string& deviceRoot) {
  if (!deviceRoot.empty()) return true;
  std::fprintf(stderr, "quorvane: no device root found (give --device-root DIR or set QUORVANE_DEVICE_ROOT)\n");
  return false;
}

bool PrepareHeadless(const Options& options, const std::string& deviceRoot) {
  if (!HaveDeviceRoot(deviceRoot)) return false;
  std::string error;
  if (!options.dumpFrames.empty() && !frontend::MakeDirectories(options.dumpFrames, &error)) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    return false;
  }
  frontend::InstallInterruptHandlers();
  return true;
}

handheld::DeviceHandle StartHeadless(const Options& options, const std::string& deviceRoot, Session* session,
                                     const std::function<int()>& program) {
  std::string error;
  try {
    handheld::DeviceHandle device =
        handheld::StartDevice(DrivenDeviceOptions(options, deviceRoot), SeamFor(session), program, &error);
    if (device) return device;
  } catch (const std::system_error& failure) {
    // Its thread could not be started (out of memory or threads).
    error = failure.what();
  }
  std::fprintf(stderr, "quorvane: cannot start the device: %s\n", error.c_str());
  return {};
}

void WarnDeviceFileProblems() { std::fputs(frontend::DeviceFileWarnings().c_str(), stderr); }

}  // namespace batch
