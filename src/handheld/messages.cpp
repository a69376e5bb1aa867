// Message queue, timers, the pump and the message functions of the window system.
#include "handheld/messages.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

#include "handheld/clock.h"
#include "handheld/device_state.h"
#include "handheld/driver.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

using Queued = MessageState::Queued;
using Timer = MessageState::Timer;

MessageState& State() { return Dev().messages; }

using TimerProc = void (*)(HWND, UINT, uintptr_t, DWORD);

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The cut to 32 bits makes the stamp wrap after about 49.7 days of device time, so compare stamps
// by unsigned difference.
DWORD MessageTime() { return static_cast<DWORD>(NowNs() / kNsPerMs); }

// Stamps the current time: a posted message carries the time of posting, while paint, timer and
// quit messages are built, and so stamped, when the pump hands them out.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = MessageTime();
  return msg;
}

// Equal deadlines go to the timer that was created first. The pointer leads into the timers
// vector, so it is good only until a timer is added or removed.
Timer* EarliestTimer(HWND filter) {
  Timer* best = nullptr;
  for (Timer& t : State().timers) {
    if (filter != nullptr && t.window != filter) continue;
    if (best == nullptr || t.dueNs < best->dueNs || (t.dueNs == best->dueNs && t.sequence < best->sequence)) best = &t;
  }
  return best;
}

// The next point of the timer's period grid. A tick that came a little late (a wake-up that overshot,
// another process on the CPU) is followed by the next one on time, so short hiccups lose no ticks; a
// timer more than a whole period behind skips to the first grid point after now and never queues up
// a backlog. Either way at most one tick per timer is pending.
void Reschedule(Timer& t, uint64_t now) {
  if (now < t.dueNs) return;
  t.dueNs += t.periodNs;
  // With a period of 100 and a deadline of 1000, a tick taken at 1050 moves the deadline to 1100.
  // Taken at 1350, it first moves to 1100, then by 100 * (250 / 100 + 1) = 300 to 1400, dropping
  // the missed ticks.
  if (t.dueNs + t.periodNs <= now) t.dueNs += t.periodNs * ((now - t.dueNs) / t.periodNs + 1);
}

}  // namespace

// A null window is accepted and queues a message that belongs to no window. The Ctrl state is
// stored with the message because the key may be up again by the time the message is taken.
bool PostWithCtrl(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool ctrl) {
  if (window != nullptr && !IsWindowAlive(window)) return false;
  State().queue.push_back({MakeMessage(window, message, wParam, lParam), ctrl});
  return true;
}

void DropMessagesFor(HWND window) {
  State().queue.erase(std::remove_if(State().queue.begin(), State().queue.end(),
                                   [&](const Queued& q) { return q.msg.hwnd == window; }),
                    State().queue.end());
}

void KillTimersFor(HWND window) {
  State().timers.erase(std::remove_if(State().timers.begin(), State().timers.end(),
                                    [&](const Timer& t) { return t.window == window; }),
                     State().timers.end());
}

bool TimersRunning() { return !State().timers.empty(); }
bool QueueEmpty() { return State().queue.empty(); }
bool CtrlHeldForCurrentMessage() { return State().ctrlHeld; }
int ModalDepth() { return State().modalDepth; }

uint64_t NextTimerDueNs() {
  const Timer* next = EarliestTimer(nullptr);
  return next ? next->dueNs : std::numeric_limits<uint64_t>::max();
}

PumpResult NextMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  // Dead windows are collected only when no window procedure is running, since a modal loop can be
  // nested inside a procedure whose window has already been destroyed.
  if (State().procDepth == 0) CollectDeadWindows();
  for (;;) {
    DrainInbox();
    for (auto it = State().queue.begin(); it != State().queue.end(); ++it) {
      // Messages that fail the filter are skipped but keep their place in the queue.
      if ((filter != nullptr && it->msg.hwnd != filter) || !InRange(it->msg.message, first, last)) continue;
      *msg = it->msg;
      if (remove) {
        // Only taking a message updates the Ctrl state; a peek leaves it describing the last one
        // taken. It has to be read before the erase invalidates the iterator.
        State().ctrlHeld = it->ctrl;
        State().queue.erase(it);
      }
      return PumpResult::Message;
    }
    // Neither the window filter nor the message range applies to quit, so a loop that asks for a
    // narrow range still learns that the program is ending.
    if (State().quitPending) {
      *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(State().quitCode), 0);
      if (remove) State().quitPending = false;
      return PumpResult::Quit;
    }
    if (InRange(WM_PAINT, first, last)) {
      // Nothing is removed here whatever the caller asked: the message is made from the window's
      // invalid area and returns until BeginPaint clears that area.
      if (HWND window = WindowNeedingPaint(filter)) {
        *msg = MakeMessage(window, WM_PAINT, 0, 0);
        return PumpResult::Message;
      }
    }
    const uint64_t now = NowNs();
    Timer* timer = EarliestTimer(filter);
    if (timer != nullptr && timer->dueNs <= now && InRange(WM_TIMER, first, last)) {
      *msg = MakeMessage(timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
      // The deadline moves before the tick is dispatched, so a handler that opens a modal loop
      // does not find the same tick still waiting there. A peek leaves the timer due.
      if (remove) Reschedule(*timer, now);
      return PumpResult::Message;
    }
    if (!wait) return PumpResult::Nothing;
    Timer* next = EarliestTimer(nullptr);
    const uint64_t nextDue = next ? next->dueNs : std::numeric_limits<uint64_t>::max();
    // Waiting here with nothing to paint and no timer is idle, in a modal loop too: a message box or
    // dialog that waits for its answer waits for the user, not for the program.
    const bool idle = State().timers.empty() && WindowNeedingPaint(nullptr) == nullptr;
    // A true result only says that something may have changed, so the loop starts again from the
    // inbox and keeps the delivery order.
    if (!WaitForWork(nextDue, idle)) return PumpResult::Deadlock;
  }
}

ModalScope::ModalScope() { ++State().modalDepth; }
ModalScope::~ModalScope() { --State().modalDepth; }

// Takes messages for all windows, not just the modal one, which is how the windows beneath keep
// painting and ticking.
bool PumpModal() {
  MSG msg{};
  switch (NextMessage(&msg, nullptr, 0, 0, true, true)) {
    case PumpResult::Message:
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      return true;
    case PumpResult::Quit:
      // NextMessage has just cleared the pending quit. Without setting it again, with the same
      // exit code, the outer loop would carry on running.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    default:
      return false;
  }
}

}  // namespace handheld

using namespace handheld;

// Calls the procedure directly, past the queue. A dead window or one without a procedure answers
// 0.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowAlive(window) || window->proc == nullptr) return 0;
  // The depth keeps NextMessage from collecting dead windows while this call is on the stack, so
  // the increment and decrement must stay paired.
  ++State().procDepth;
  const LRESULT result = window->proc(window, message, wParam, lParam);
  --State().procDepth;
  return result;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostWithCtrl(window, message, wParam, lParam, false) ? TRUE : FALSE;
}

// Sets a flag instead of queueing a message, so a second call before the quit is taken merely
// replaces the exit code.
void PostQuitMessage(int exitCode) {
  State().quitPending = true;
  State().quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  MSG taken{};
  const PumpResult result = NextMessage(&taken, window, first, last, true, true);
  // A device that would wait for ever is reported as a quit with code 0, so the program's main
  // loop ends instead of hanging.
  if (result == PumpResult::Deadlock) taken = MakeMessage(nullptr, WM_QUIT, 0, 0);
  if (msg != nullptr) *msg = taken;
  return result == PumpResult::Message ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  MSG taken{};
  const PumpResult result = NextMessage(&taken, window, first, last, (remove & PM_REMOVE) != 0, false);
  // Unlike GetMessage, a quit counts as a message here and returns TRUE; the caller has to look
  // for WM_QUIT itself.
  if (result != PumpResult::Message && result != PumpResult::Quit) return FALSE;
  if (msg != nullptr) *msg = taken;
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer with a callback bypasses the window procedure.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TimerProc>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT SetTimer(HWND window, UINT id, UINT periodMs, void* timerProc) {
  if (window != nullptr && !IsWindowAlive(window)) return 0;
  // A period of 0 becomes 1 ms; Reschedule divides by the period. Widening before the
  // multiplication keeps long periods from overflowing 32 bits.
  const uint64_t period = uint64_t{std::max<UINT>(periodMs, 1)} * kNsPerMs;
  const uint64_t due = NowNs() + period;
  for (Timer& t : State().timers) {
    // Setting an existing timer again restarts its period from now and keeps its sequence, so its
    // rank among equal deadlines is unchanged.
    if (t.window == window && t.id == id) {
      t.periodNs = period;
      t.dueNs = due;
      t.proc = timerProc;
      return id == 0 ? 1 : id;
    }
  }
  State().timers.push_back({window, id, period, due, timerProc, ++State().timerSequence});
  // Zero means failure to the caller, so a timer with id 0 reports 1 although it stays stored
  // under 0.
  return id == 0 ? 1 : id;
}

// The pump makes ticks from this list on demand, so once the entry is gone no tick of it is left
// waiting in the queue.
BOOL KillTimer(HWND window, UINT id) {
  for (auto it = State().timers.begin(); it != State().timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      State().timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}
