// quorvane: the command line. Picks the front end (the window, or the batch runner for `bench` and
// `script`, or the mesh printer) and runs the program on the emulated handheld. Exit status: 0 ok,
// 1 a run or a file failed, 2 bad usage; 130 / 143 when interrupted.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine3d/loader_3ds.h"
#include "frontend/batch/headless.h"
#include "frontend/batch/options.h"
#include "frontend/batch/runner.h"
#include "frontend/batch/script.h"
#include "frontend/meshinfo.h"
#include "frontend/sdl/key_map.h"
#include "frontend/sdl/window.h"
#include "handheld/device.h"
#include "handheld/files.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace {

int RunProgram() { return RunApplication(AppInstance(), SW_SHOW); }

void ListDevices() {
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) {
    std::printf("%-12s  xPitch %4d  yPitch %4d  %s  %s\n", profile.name, profile.xPitch, profile.yPitch,
                profile.formatFlags & 0x80 ? "5-6-5" : profile.formatFlags & 0x40 ? "5-5-5" : "?????",
                profile.description);
  }
}

int MeshInfo(const batch::Options& options, const std::string& root) {
  std::string error;
  if (!root.empty() && !handheld::SetDeviceRoot(root, &error)) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    return 1;
  }
  return RunMeshInfo(options.file, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  InitFieldScratch();
  std::vector<std::string> args(argv + 1, argv + argc);
  batch::Options options;
  std::string error;
  if (!batch::ParseCommandLine(args, &options, &error)) {
    std::fprintf(stderr, "quorvane: %s (try 'quorvane --help')\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(batch::HelpText(frontend::KeyMapText()).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("quorvane %s\n", QUORVANE_VERSION);
    return 0;
  }
  if (options.listKeys) {
    std::fputs(frontend::KeyMapText(), stdout);
    return 0;
  }
  if (options.listDevices) {
    ListDevices();
    return 0;
  }

  std::string root = handheld::FindDeviceRoot(options.deviceRoot, argc > 0 ? argv[0] : "quorvane");
  if (options.command == batch::Command::MeshInfo) return MeshInfo(options, root);
  switch (options.command) {
    case batch::Command::Bench: return batch::RunBench(options, root, RunProgram);
    case batch::Command::Script: return batch::RunScript(options, root, RunProgram);
    default: break;
  }

  std::string reason;
  if (!frontend::WindowAvailable(&reason)) {
    std::fprintf(stderr, "quorvane: %s; running `quorvane bench` instead\n", reason.c_str());
    options.command = batch::Command::Bench;
    return batch::RunBench(options, root, RunProgram);
  }
  if (!batch::HaveDeviceRoot(root)) return 1;
  frontend::WindowOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.captureDir = options.captureDir;
  handheld::DeviceOptions device;
  device.deviceRoot = root;
  device.profile = options.device;
  int status = frontend::RunWindow(window, device, handheld::FrontEndSeam{}, RunProgram, nullptr, &error);
  if (!error.empty()) std::fprintf(stderr, "quorvane: %s\n", error.c_str());
  return status;
}
