// The SDL2 desktop window: shows the handheld's screen scaled by a whole factor and passes mouse and
// keyboard on to it as stylus taps and desktop keys, and gamepads as the keys they stand for. Owns the
// main thread while it runs.
//
// Its parts: window.cpp (the loop), keyboard.* (the key mapping), key_map.* and overlay.* (the F1 key
// map), gamepad.* (pads), window_stats.* (QUORVANE_WINDOW_STATS), x_errors.* (a lost display), present.* (what needs
// no display: viewport, pixel widening, screenshot files).
#pragma once
#include <functional>
#include <string>
#include "frontend/core/bench_run.h"
#include "frontend/sdl/present.h"
#include "handheld/device.h"

namespace frontend {

struct WindowOptions {
  int scale = 2;
  bool fullscreen = false;
  std::string captureDir = ".";
  Turn turn = Turn::None;  // --rotate: the picture turned for a landscape display, arrows and taps turned back
};

// True when SDL can open a real display (not its offscreen or dummy driver); otherwise *reason holds
// one line saying why.
bool WindowAvailable(std::string* reason);

// Opens the window and runs it on the calling (main) thread until the device's program ends.
// `seam` arrives with the callbacks of whoever drives the device (may be empty); the window adds its
// own present, raise and exited beside them (frontend/core/seam_chain.h) and starts the device with
// `program`. If `driver` is set it runs on a thread of its own, with the window's device, once the
// window shows its first frame (the bench with --window). Returns the program's exit code, or 1 with
// *error when the window or device cannot start, the window was lost during the run (then the device
// was stopped first), or the program ran out of memory (batch::OutOfMemoryError). When the X server goes away, or a bench under the window is interrupted,
// the loop ends the process (frontend/core/process_end.h).
int RunWindow(const WindowOptions& window, const handheld::DeviceOptions& device, handheld::FrontEndSeam seam,
              std::function<int()> program, std::function<void(handheld::DeviceHandle&)> driver, std::string* error);

// The window as what watches a bench (`quorvane bench --window`).
class WindowWatcher : public batch::BenchWatcher {
 public:
  explicit WindowWatcher(const WindowOptions& options) : options_(options) {}
  std::string Watch(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& seam,
                    std::function<int()> program, std::function<void(handheld::DeviceHandle&)> drive) override;

 private:
  WindowOptions options_;
};

}  // namespace frontend
