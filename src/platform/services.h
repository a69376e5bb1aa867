// The window-system services that the shell and the tests lean on, in the system's own names.
// They run on the application thread, almost always inside the main window's message handler.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/wince.h"

// Every ResultTable slot and summary line is a buffer of this many bytes, terminator included.
constexpr size_t kTextSlotSize = 104;

// A modal message box owned by the window; buttons 0 = OK, 4 = Yes/No. Returns IDOK, IDYES or IDNO.
int ShowMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT buttons);
// Milliseconds since the device started, unsigned, wrapping.
uint32_t TickCount();
// Nanoseconds since the device started, from the clock TickCount reads (the virtual time under a
// virtual clock). A timed stretch reads it just inside its two TickCount readings, so that a score can
// also be given finer than the millisecond tick; one reading costs a few tens of nanoseconds.
uint64_t MonotonicNs();
// Nanoseconds of CPU time the calling thread (the handheld's) has used, for the CPU-time scores: a
// timed stretch reads it just inside its MonotonicNs readings. It is real CPU time under the virtual
// clock too, so it never reaches a text or a frame. kNoCpuTime where the platform has no per-thread
// CPU clock (the web build).
constexpr uint64_t kNoCpuTime = UINT64_MAX;
uint64_t ThreadCpuNs();
void StartTimer(HWND window, UINT id, UINT periodMs);
void StopTimer(HWND window, UINT id);
// Invalidates the whole window with erasing and updates it at once: on return it is repainted.
void RepaintMainWindow(HWND window);
// The shell's full-screen switch twice: hide flags 42, then show flags 21, which redraws the bars.
void ToggleFullScreen(HWND window);
// The program ran out of memory while doing `work` (u"loading \\Program Files\\Quorvane\\bull.3ds"): it
// goes on without what it could not make, and the handheld keeps the first such note for the front
// end, which ends the run as failed ("out of memory while ...", exit 1) instead of passing off what
// was drawn without it as a result. Implemented by the handheld.
void ReportOutOfMemory(const WCHAR* work);
// Copies string resource id into a 16-bit buffer of 100 characters, terminator included.
void LoadText(HINSTANCE instance, UINT id, WCHAR* buffer);
constexpr size_t kLoadTextChars = 100;
// printf-style formatting of one value into an 8-bit buffer of kTextSlotSize bytes; never overflows
// (a longer result is cut and still terminated).
void FormatText(char* buffer, const char* format, double value);
void FormatText(char* buffer, const char* format, const char* text);
