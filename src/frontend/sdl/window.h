// The SDL2 desktop window: shows the handheld's screen scaled by a whole factor and turns mouse and
// keyboard into stylus taps and hardware keys. Owns the main thread while it runs.
#pragma once
#include <functional>
#include <string>
#include "handheld/device.h"

namespace frontend {

struct WindowOptions {
  int scale = 2;
  bool fullscreen = false;
  std::string captureDir = ".";
};

// True when SDL can open a real display (not its offscreen or dummy driver); otherwise *reason holds
// one line saying why.
bool WindowAvailable(std::string* reason);

// Opens the window and runs it on the calling (main) thread until the device's program ends.
// `seam` arrives with the callbacks of whoever drives the device (may be empty); the window adds its
// own present and raise (calling any that were already set) and starts the device with `program`.
// If `driver` is set it runs on a thread of its own once the device has started (the batch runner with
// --window). Returns the program's exit code, or 1 with *error when the window or device cannot start.
int RunWindow(const WindowOptions& window, const handheld::DeviceOptions& device, handheld::FrontEndSeam seam,
              std::function<int()> program, std::function<void()> driver, std::string* error);

// The key map as `--list-keys` and `--help` print it, one key per line.
const char* KeyMapText();

}  // namespace frontend
