// The start-up of a headless run.
#include "frontend/batch/headless.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "frontend/atomic_file.h"
#include "frontend/core/interrupt.h"
#include "frontend/echo.h"
#include "frontend/device_file_warnings.h"

namespace batch {

// Takes a headless run from its checks to a running handheld, with one line on stderr for a
// failure. PrepareHeadless comes first and hands back an exit status, 0 meaning go on;
// StartHeadless then gives the caller the device handle, or an empty one. WarnDeviceFileProblems
// belongs after the run, since it prints what the run turned up.
bool HaveDeviceRoot(const std::string& deviceRoot) {
  if (!deviceRoot.empty()) return true;
  std::fprintf(stderr, "quorvane: no device root found (give --device-root DIR or set QUORVANE_DEVICE_ROOT)\n");
  return false;
}

int PrepareHeadless(const Options& options, const std::string& deviceRoot, const std::vector<std::string>& dumpFolders) {
  if (!HaveDeviceRoot(deviceRoot)) return 1;
  std::string error;
  if (!options.dumpFrames.empty()) {
    if (!frontend::MakeDirectories(options.dumpFrames, &error)) {
      std::fprintf(stderr, "quorvane: %s\n", error.c_str());
      return 1;
    }
    // A file where the frames go would be lost to them, or they to it, after the whole run.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--json", &options.json}, {"--csv", &options.csv}, {"--screenshot", &options.screenshot}};
    for (const auto& [option, file] : outputs) {
      for (const std::string& folder : dumpFolders) {
        // With --dump-frames out and a dump folder named a, --json out/a/r.json ends here with
        // status 2, before PrepareDumpFolders readies the folders.
        if (!frontend::OutputWithin(*file, options.dumpFrames + "/" + folder)) continue;
        std::fprintf(stderr, "quorvane: %s and --dump-frames both write %s\n", option,
                     frontend::EchoText(*file, frontend::kEchoPathChars).c_str());
        return 2;
      }
    }
    if (!PrepareDumpFolders(options.dumpFrames, dumpFolders, options.replaceFrames, &error)) {
      std::fprintf(stderr, "quorvane: %s\n", error.c_str());
      return 1;
    }
  }
  // Reached only when the checks have passed, so a refused run returns without installing
  // handlers.
  frontend::InstallInterruptHandlers();
  return 0;
}

handheld::DeviceHandle StartHeadless(const Options& options, const std::string& deviceRoot, Session* session,
                                     const std::function<int()>& program) {
  std::string error;
  try {
    handheld::DeviceHandle device =
        handheld::StartDevice(DrivenDeviceOptions(options, deviceRoot), SeamFor(session), program, &error);
    // An empty handle falls through to the message below with the text StartDevice left in error,
    // so both ways of failing share one line and one return.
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
