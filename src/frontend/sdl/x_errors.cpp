// The X error handlers (see x_errors.h).
#include "frontend/sdl/x_errors.h"

#include "frontend/core/process_end.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace frontend {
namespace {

using GetErrorText = int (*)(Display*, int, char*, int);
// Stays null when InstallXErrorHandlers cannot find the function, in which case OnXError writes
// "?" for the error's text.
GetErrorText getErrorText = nullptr;

// Guards `lost`, which OnXError writes and WindowLost copies out; the two flags below are atomics
// and need no lock.
std::mutex lostMutex;
std::string lost;
std::atomic<bool> closing{false};
std::atomic<void (*)(const char*)> stopper{nullptr};

int OnXError(Display* display, XErrorEvent* error) {
  if (closing) return 0;
  char text[160] = "";
  if (getErrorText) getErrorText(display, error->error_code, text, sizeof text);
  char line[256];
  // The line fits its 256 bytes: at most 159 characters of error text, 40 of fixed words and 7 for
  // codes such as 255.255.
  std::snprintf(line, sizeof line, "the window was lost (X error %s, request %d.%d)", *text ? text : "?",
                int(error->request_code), int(error->minor_code));
  std::lock_guard<std::mutex> lock(lostMutex);
  // Only the first error is kept, since those after it may merely follow from it.
  if (lost.empty()) lost = line;
  return 0;
}

int OnXIOError(Display*) {
  const char* why = "the display was lost (the X connection broke)";
  // A stop function does not return, so the lines below run only when none was set.
  if (auto stop = stopper.load()) stop(why);
  std::fprintf(stderr, "quorvane: %s\n", why);
  EndProcess(1);
}

}  // namespace

void InstallXErrorHandlers() {
  static bool installed = false;
  if (installed) return;
  // Set before the lookup, so a failed one is not tried again.
  installed = true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);  // kept open: SDL uses the same copy
  if (!xlib) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);
  getErrorText = reinterpret_cast<GetErrorText>(dlsym(xlib, "XGetErrorText"));
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) set(OnXError);
  if (auto set = reinterpret_cast<SetIOHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnXIOError);
}

std::string WindowLost() {
  std::lock_guard<std::mutex> lock(lostMutex);
  return lost;
}

void ClosingWindow() { closing = true; }

void OnDisplayLost(void (*stop)(const char* why)) { stopper = stop; }

}  // namespace frontend

