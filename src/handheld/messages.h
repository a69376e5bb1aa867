// The message queue, the timers and the pump that GetMessage, PeekMessage and the modal loops share.
//
// Contract:
// - Posted messages come first, in order; then the quit message; then WM_PAINT for a visible
//   window with an invalid area (bottom window first; it stays until the window is validated);
//   then WM_TIMER for the due timer with the earliest deadline. A timer is at most one message
//   behind: after a tick its next deadline is the first point of its period grid after now.
// - Timers run on the device clock (clock.h), to the nanosecond.
// - Runs on the handheld's thread; cross-thread input arrives through the inbox (driver.h), which the
//   pump drains first. When nothing is left to do the pump hands over to the device's driver
//   (WaitForWork), telling it whether the program is idle: nothing to paint and no timer running.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/wince.h"

namespace handheld {

// The message part of the device (device_state.h).
struct MessageState {
  struct Queued {
    MSG msg;
    bool ctrl;
  };
  struct Timer {
    HWND window;
    UINT id;
    uint64_t periodNs;
    uint64_t dueNs;
    void* proc;
    uint64_t sequence;
  };
  std::deque<Queued> queue;
  std::vector<Timer> timers;
  uint64_t timerSequence = 0;
  bool quitPending = false;
  int quitCode = 0;
  bool ctrlHeld = false;
  int procDepth = 0;   // window procedures running now (sent or dispatched)
  int modalDepth = 0;  // modal loops running now
};

enum class PumpResult { Message, Quit, Nothing, Deadlock };
// Deadlock: a thread-less device would wait for ever (nothing queued, no timer).
PumpResult NextMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait);

bool PostWithCtrl(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool ctrl);
void DropMessagesFor(HWND window);
void KillTimersFor(HWND window);
bool TimersRunning();
bool QueueEmpty();
// The earliest timer deadline in device nanoseconds; UINT64_MAX when no timer runs.
uint64_t NextTimerDueNs();
// Ctrl was held for the key message last taken from the queue.
bool CtrlHeldForCurrentMessage();

// Modal loops (message boxes, dialogs, pop-up menus) count themselves while they run.
int ModalDepth();
struct ModalScope {
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

// One turn of a modal loop: waits for a message and dispatches it. False when the loop must end
// because the program quits (the quit message is posted again for the outer loop) or because a
// thread-less device has nothing more to give.
bool PumpModal();

}  // namespace handheld
