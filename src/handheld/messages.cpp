// Message queue, timers, the pump and the message functions of the window system.
#include "handheld/messages.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <vector>

#include "handheld/clock.h"
#include "handheld/seam.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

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

struct MessageState {
  std::deque<Queued> queue;
  std::vector<Timer> timers;
  uint64_t timerSequence = 0;
  bool quitPending = false;
  int quitCode = 0;
  bool ctrlHeld = false;
  int procDepth = 0;  // window procedures running now (sent or dispatched)
};
MessageState state;
// Read by front ends (ModalOpen) from their own threads.
std::atomic<int> modalDepth{0};

using TimerProc = void (*)(HWND, UINT, uintptr_t, DWORD);

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

DWORD MessageTime() { return static_cast<DWORD>(NowNs() / kNsPerMs); }

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = MessageTime();
  return msg;
}

Timer* EarliestTimer(HWND filter) {
  Timer* best = nullptr;
  for (Timer& t : state.timers) {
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
  if (t.dueNs + t.periodNs <= now) t.dueNs += t.periodNs * ((now - t.dueNs) / t.periodNs + 1);
}

}  // namespace

void ResetMessages() {
  state = MessageState{};
  modalDepth = 0;
}

bool PostWithCtrl(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool ctrl) {
  if (window != nullptr && !IsWindowAlive(window)) return false;
  state.queue.push_back({MakeMessage(window, message, wParam, lParam), ctrl});
  return true;
}

void DropMessagesFor(HWND window) {
  state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                                   [&](const Queued& q) { return q.msg.hwnd == window; }),
                    state.queue.end());
}

void KillTimersFor(HWND window) {
  state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                    [&](const Timer& t) { return t.window == window; }),
                     state.timers.end());
}

bool TimersRunning() { return !state.timers.empty(); }
bool QueueEmpty() { return state.queue.empty(); }
bool CtrlHeldForCurrentMessage() { return state.ctrlHeld; }
int ModalDepth() { return modalDepth; }

uint64_t NextTimerDueNs() {
  const Timer* next = EarliestTimer(nullptr);
  return next ? next->dueNs : std::numeric_limits<uint64_t>::max();
}

PumpResult NextMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  if (state.procDepth == 0) CollectDeadWindows();
  for (;;) {
    DrainInbox();
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
      if ((filter != nullptr && it->msg.hwnd != filter) || !InRange(it->msg.message, first, last)) continue;
      *msg = it->msg;
      if (remove) {
        state.ctrlHeld = it->ctrl;
        state.queue.erase(it);
      }
      return PumpResult::Message;
    }
    if (state.quitPending) {
      *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
      if (remove) state.quitPending = false;
      return PumpResult::Quit;
    }
    if (InRange(WM_PAINT, first, last)) {
      if (HWND window = WindowNeedingPaint(filter)) {
        *msg = MakeMessage(window, WM_PAINT, 0, 0);
        return PumpResult::Message;
      }
    }
    const uint64_t now = NowNs();
    Timer* timer = EarliestTimer(filter);
    if (timer != nullptr && timer->dueNs <= now && InRange(WM_TIMER, first, last)) {
      *msg = MakeMessage(timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
      if (remove) Reschedule(*timer, now);
      return PumpResult::Message;
    }
    if (!wait) return PumpResult::Nothing;
    Timer* next = EarliestTimer(nullptr);
    const uint64_t nextDue = next ? next->dueNs : std::numeric_limits<uint64_t>::max();
    const bool idleTop = modalDepth == 0 && state.timers.empty() && WindowNeedingPaint(nullptr) == nullptr;
    if (!WaitForWork(nextDue, idleTop)) return PumpResult::Deadlock;
  }
}

ModalScope::ModalScope() { ++modalDepth; }
ModalScope::~ModalScope() { --modalDepth; }

bool PumpModal() {
  MSG msg{};
  switch (NextMessage(&msg, nullptr, 0, 0, true, true)) {
    case PumpResult::Message:
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      return true;
    case PumpResult::Quit:
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    default:
      return false;
  }
}

}  // namespace handheld

using namespace handheld;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowAlive(window) || window->proc == nullptr) return 0;
  ++state.procDepth;
  const LRESULT result = window->proc(window, message, wParam, lParam);
  --state.procDepth;
  return result;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostWithCtrl(window, message, wParam, lParam, false) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  state.quitPending = true;
  state.quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  MSG taken{};
  const PumpResult result = NextMessage(&taken, window, first, last, true, true);
  if (result == PumpResult::Deadlock) taken = MakeMessage(nullptr, WM_QUIT, 0, 0);
  if (msg != nullptr) *msg = taken;
  return result == PumpResult::Message ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  MSG taken{};
  const PumpResult result = NextMessage(&taken, window, first, last, (remove & PM_REMOVE) != 0, false);
  if (result != PumpResult::Message && result != PumpResult::Quit) return FALSE;
  if (msg != nullptr) *msg = taken;
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TimerProc>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT SetTimer(HWND window, UINT id, UINT periodMs, void* timerProc) {
  if (window != nullptr && !IsWindowAlive(window)) return 0;
  const uint64_t period = uint64_t{std::max<UINT>(periodMs, 1)} * kNsPerMs;
  const uint64_t due = NowNs() + period;
  for (Timer& t : state.timers) {
    if (t.window == window && t.id == id) {
      t.periodNs = period;
      t.dueNs = due;
      t.proc = timerProc;
      return id == 0 ? 1 : id;
    }
  }
  state.timers.push_back({window, id, period, due, timerProc, ++state.timerSequence});
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT id) {
  for (auto it = state.timers.begin(); it != state.timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      state.timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}
