// quorvane: the command line. Picks the front end (the window, or the batch runner for `bench` and
// `script`, or the mesh printer, or the readers of results files for `compare` and `report`) and runs the program on the emulated handheld. Exit status: 0 ok,
// 1 a run or a file failed (standard output lost, memory or threads run out), 2 bad usage, 3 a
// significant slowdown with --fail-on-slower; 130 / 143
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
#include "frontend/core/interrupt.h"
#include "frontend/core/process_end.h"
#include "frontend/core/program.h"
#include "engine3d/loader_3ds.h"
#include "frontend/atomic_file.h"
#include "frontend/batch/compare_command.h"
#include "frontend/batch/headless.h"
#include "frontend/batch/options.h"
#include "frontend/batch/runner.h"
#include "frontend/batch/script.h"
#include "frontend/meshinfo.h"
#include "frontend/key_map.h"
#include "frontend/sdl/window.h"
#include "frontend/standard_streams.h"
#include "handheld/device.h"
#include "handheld/files.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace {

using frontend::RunProgram;

void ListDevices() {
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) {
    const bool chosen = profile.name == frontend::BenchRequest{}.device;
    std::printf("%-12s  xPitch %4d  yPitch %4d  %s  %s%s\n", profile.name, profile.xPitch, profile.yPitch,
                *handheld::PixelFormatName(profile.formatFlags) ? handheld::PixelFormatName(profile.formatFlags) : "?????",
                profile.description, chosen ? " (the default)" : "");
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
      frontend::EndStuck("out of memory");
    } catch (const std::system_error& failure) {
      frontend::EndStuck(ResourceFailure(failure));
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
  if (handheld::DeviceRunning()) frontend::EndProcess(1);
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

// Text printed at once (the help, the key map), with the reason of a failed write even when the text
// is longer than stdio's buffer (the help is).
int PrintWhole(const std::string& text) {
  const std::string lost = frontend::WriteStandardOutput(text);
  if (lost.empty()) return 0;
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
  if (options.help) return PrintWhole(batch::HelpText(frontend::KeyMapText()));
  if (options.version) {
    std::printf("quorvane %s\n", QUORVANE_VERSION);
    return 0;
  }
  if (options.listKeys) return PrintWhole(frontend::KeyMapText());
  if (options.listDevices) {
    ListDevices();
    return 0;
  }

  if (options.command == batch::Command::Compare) return batch::RunCompareCommand(options);
  if (options.command == batch::Command::Report) return batch::RunReportCommand(options);
  std::string root = handheld::FindDeviceRoot(options.deviceRoot, argc > 0 ? argv[0] : "quorvane");
  if (options.command == batch::Command::MeshInfo) return MeshInfo(options, root);
  switch (options.command) {
    case batch::Command::Bench: {
      // The window is chosen here and passed in: the bench itself knows nothing of SDL.
      std::string reason;
      if (options.window && !frontend::WindowAvailable(&reason)) {
        std::fprintf(stderr, "quorvane: %s; running without a window\n", reason.c_str());
      } else if (options.window) {
        frontend::WindowWatcher window{frontend::WindowOptions{}};
        return batch::RunBenchCommand(options, root, RunProgram, &window);
      }
      return batch::RunBenchCommand(options, root, RunProgram, nullptr);
    }
    case batch::Command::Script: return batch::RunScript(options, root, RunProgram);
    default: break;
  }

  std::string reason;
  if (!frontend::WindowAvailable(&reason)) {
    std::fprintf(stderr, "quorvane: %s; running `quorvane bench` instead\n", reason.c_str());
    options.command = batch::Command::Bench;
    return batch::RunBenchCommand(options, root, RunProgram, nullptr);
  }
  if (!batch::HaveDeviceRoot(root)) return 1;
  frontend::WindowOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.turn = static_cast<frontend::Turn>(options.rotate);
  window.captureDir = options.captureDir;
  handheld::DeviceOptions device;
  device.deviceRoot = root;
  device.profile = options.device;
  int status = frontend::RunWindow(window, device, handheld::FrontEndSeam{}, RunProgram, nullptr, &error);
  if (!error.empty()) std::fprintf(stderr, "quorvane: %s\n", error.c_str());
  batch::WarnDeviceFileProblems();
  return status;
}

// A command that was interrupted, or that left its program stuck inside a test (it said so), ends
// the process at once: static destructors would meet the handheld's thread still drawing.
int EndOrReturn(int status) {
  if (const frontend::CancelToken& interrupted = frontend::InterruptToken(); interrupted.Cancelled())
    frontend::EndInterrupted(interrupted.Reason());
  if (handheld::DeviceRunning()) frontend::EndProcess(status != 0 ? status : 1);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  frontend::PrepareStandardStreams();
  defaultTerminate = std::set_terminate(OnTerminate);
  std::atexit(EndWithTheDeviceRunning);
  try {
    return Finish(EndOrReturn(Run(argc, argv)));
  } catch (const std::bad_alloc&) {
    frontend::EndStuck("out of memory");
  } catch (const std::system_error& failure) {
    frontend::EndStuck(ResourceFailure(failure));
  }
}
