// What the window does when X11 reports trouble. Xlib's own answer to any error is to end the process
// at once (exit 1 from inside whatever call noticed it), with the handheld's thread still drawing;
// here every error becomes an orderly stop instead.
//
// - A protocol error during the run (the window destroyed by another client, BadDrawable from its
//   shared-memory image, ...) is recorded; the window's loop sees WindowLost() and stops the device.
//   Once the run is over (ClosingWindow), late errors about windows that are going away are ignored:
//   the program ended fine.
// - A broken connection (the X server went away) cannot be survived: Xlib's handler must not return.
//   The handler calls the function given to OnDisplayLost, which stops the device and ends the
//   process; without one it prints one line and ends the process with 1.
//
// The handlers go in before SDL starts its video: SDL keeps the handler it finds and puts it back when
// it closes its connections. SDL loads Xlib itself at run time, so Xlib is looked up here too, not
// linked.
#pragma once
#include <string>

namespace frontend {

void InstallXErrorHandlers();
// The first protocol error of the run, in one line; "" when none came.
std::string WindowLost();
// The run is over: errors from now on are ignored.
void ClosingWindow();
// `stop` runs on the thread that found the connection broken, and must not return.
void OnDisplayLost(void (*stop)(const char* why));

}  // namespace frontend
