// quorvane: the command line. Picks the front end (the window, or the batch runner for `bench` and
// `script`, or the mesh printer) and runs the program on the emulated handheld. Exit status: 0 ok,
// 1 a run or a file failed (standard output lost, memory or threads run out), 2 bad usage; 130 / 143
// when interrupted.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "engine3d/loader_3ds.h"
#include "frontend/atomic_file.h"
#include "frontend/batch/headless.h"
#include "frontend/batch/options.h"
#include "frontend/batch/runner.h"
#include "frontend/batch/script.h"
#include "frontend/meshinfo.h"
#include "frontend/sdl/key_map.h"
#include "frontend/sdl/window.h"
#include "frontend/standard_streams.h"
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

// Out of memory, or a thread that could not be started, in words for one line.
std::string ResourceFailure(const std::system_error& failure) {
  const int code = failure.code().value();
  if (failure.code().category() == std::generic_category() || failure.code().category() == std::system_category())
    if (code == EAGAIN || code == ENOMEM) return std::string("out of memory or threads (") + failure.what() + ")";
  return failure.what();
}

// An exception that reaches std::terminate: thrown on a thread of the program's (the handheld's
// thread), where no code of ours can catch it. Running out of memory or threads ends the run with
// one line and status 1, its temporary files removed; any other exception is a bug and aborts with
// its name, as it would without this handler.
std::terminate_handler defaultTerminate = nullptr;

[[noreturn]] void OnTerminate() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      batch::ExitStuck("out of memory");
    } catch (const std::system_error& failure) {
      batch::ExitStuck(ResourceFailure(failure));
    } catch (...) {
    }
  }
  defaultTerminate();
  std::abort();
}

// exit() while the handheld's thread still runs: a library ended the process from under us (Xlib
// exits when the display is lost, after its own line on stderr). Static destructors would abort on
// that thread; end at once instead, with status 1, the temporary files of writes in flight removed.
void EndWithTheDeviceRunning() {
  if (!handheld::DeviceRunning()) return;
  frontend::RemovePendingTempFiles();
  std::fflush(stderr);
  ::_exit(1);
}

// A command's status once what it printed has reached standard output: a command that otherwise
// succeeded but lost its output (a full device, a closed descriptor or pipe) fails with one line.
// A command that failed has said why already.
int Finish(int status) {
  const std::string lost = frontend::FlushStandardOutput();
  if (lost.empty() || status != 0) return status;
  std::fprintf(stderr, "quorvane: %s\n", lost.c_str());
  return 1;
}

int Run(int argc, char** argv) {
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
  if (!error.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
  } else if (const std::string memoryError = batch::OutOfMemoryError(); !memoryError.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", memoryError.c_str());
    return 1;
  }
  batch::WarnDeviceFileProblems();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  frontend::PrepareStandardStreams();
  defaultTerminate = std::set_terminate(OnTerminate);
  std::atexit(EndWithTheDeviceRunning);
  try {
    return Finish(Run(argc, argv));
  } catch (const std::bad_alloc&) {
    batch::ExitStuck("out of memory");
  } catch (const std::system_error& failure) {
    batch::ExitStuck(ResourceFailure(failure));
  }
}
