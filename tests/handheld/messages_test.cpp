// The message queue of the window system: order of sent and posted messages, paint and timer
// synthesis, the virtual clock, default handling, accelerators.
#include <gtest/gtest.h>

#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "platform/services.h"
#include "window_fixture.h"

namespace {

using namespace wintest;

TEST(Messages, SendRunsAtOnceAheadOfPostedMessages) {
  HWND window = FreshRecorder();
  PumpNow();
  seen.clear();
  PostMessage(window, 0x400, 1, 0);
  SendMessage(window, 0x401, 2, 0);
  ASSERT_EQ(Messages(), (std::vector<UINT>{0x401}));
  PumpNow();
  EXPECT_EQ(Messages(), (std::vector<UINT>{0x401, 0x400}));
}

TEST(Messages, PaintComesWhenTheQueueIsEmptyAndOnlyOnce) {
  HWND window = FreshRecorder();
  PumpNow();
  seen.clear();
  InvalidateRect(window, nullptr, TRUE);
  InvalidateRect(window, nullptr, TRUE);
  PostMessage(window, 0x400, 0, 0);
  PostMessage(window, 0x401, 0, 0);
  PumpNow();
  // The default handling validated the window, so one paint after the posted messages.
  EXPECT_EQ(Messages(), (std::vector<UINT>{0x400, 0x401, WM_PAINT, WM_ERASEBKGND}));
}

TEST(Messages, BeginPaintErasesWithTheClassBackgroundAndDrawTextDrawsBlack) {
  HWND window = FreshRecorder();
  PumpNow();
  // Paint the main window's area black behind the window system's back.
  auto* p = static_cast<uint16_t*>(GXBeginDraw());
  for (int i = 40 * 240; i < 280 * 240; ++i) p[i] = 0;
  GXEndDraw();
  hook = [](HWND w, UINT message, WPARAM, LPARAM) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(w, &paint);
    RECT client{};
    GetClientRect(w, &client);
    DrawText(dc, u"Quorvane", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(w, &paint);
    return true;
  };
  RECT all{0, 0, 240, 294};
  InvalidateRect(window, &all, TRUE);
  UpdateWindow(window);
  EXPECT_EQ(Pixel(5, 50), 0xFFFF);  // erased to white
  // The centred line holds dark text pixels around the window's middle (row 26 + 147): darker than
  // mid-grey in every channel, whichever font draws them (the device's own, smoothed, or the boxes
  // that stand in without a device root).
  auto dark = [](uint16_t pixel) { return (pixel >> 11) < 16 && ((pixel >> 5) & 63) < 32 && (pixel & 31) < 16; };
  int darkPixels = 0;
  for (int y = 160; y < 186; ++y) {
    for (int x = 80; x < 160; ++x) darkPixels += dark(Pixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(darkPixels, 20);
  EXPECT_EQ(Pixel(5, 173), 0xFFFF);
}

TEST(Messages, TimersTickOncePerDueTimeWithoutBacklog) {
  HWND window = FreshRecorder();
  PumpNow();
  seen.clear();
  SetTimer(window, 7, 10, nullptr);
  SetTimer(window, 8, 25, nullptr);
  handheld::AdvanceVirtualClockForTests(9);
  EXPECT_EQ(PumpNow(), 0);
  // 100 ms late: still one tick per timer, and the next ones keep the timers' period grid.
  handheld::AdvanceVirtualClockForTests(100);
  PumpNow();
  EXPECT_EQ(Messages(WM_TIMER).size(), 2u);
  EXPECT_EQ(seen[0].wParam, 7u);
  EXPECT_EQ(seen[1].wParam, 8u);
  seen.clear();
  handheld::AdvanceVirtualClockForTests(1);  // 110: timer 7's grid point
  PumpNow();
  ASSERT_EQ(Messages(WM_TIMER).size(), 1u);
  EXPECT_EQ(seen[0].wParam, 7u);
  KillTimer(window, 7);
  KillTimer(window, 8);
  handheld::AdvanceVirtualClockForTests(1000);
  EXPECT_EQ(PumpNow(), 0);
}

// A run of the virtual clock fires due timers in deadline order and the ticks read by the program are
// the same on every run.
std::vector<uint32_t> TickTrace() {
  HWND window = FreshRecorder();
  PumpNow();
  static std::vector<uint32_t> trace;
  trace.clear();
  hook = [](HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER) trace.push_back(static_cast<uint32_t>(wParam) * 10000 + GetTickCount());
    return false;
  };
  SetTimer(window, 1, 7, nullptr);
  SetTimer(window, 2, 5, nullptr);
  handheld::RunFor(21);
  KillTimer(window, 1);
  KillTimer(window, 2);
  return trace;
}

TEST(Messages, VirtualClockRunsAreDeterministic) {
  const std::vector<uint32_t> first = TickTrace();
  EXPECT_EQ(first, (std::vector<uint32_t>{20005, 10007, 20010, 10014, 20015, 20020, 10021}));
  EXPECT_EQ(TickTrace(), first);
  // The high-resolution counter reads the same virtual time, in nanoseconds.
  LARGE_INTEGER counter{}, frequency{};
  ASSERT_TRUE(QueryPerformanceCounter(&counter));
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(GetTickCount(), 21u);
  EXPECT_EQ(counter.QuadPart, 21000000);
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  EXPECT_EQ(MonotonicNs(), 21000000u);
}

TEST(Messages, WaitIdleRunsTheVirtualClockUntilNoTimerRuns) {
  HWND window = FreshRecorder();
  static int ticks;
  ticks = 0;
  hook = [](HWND w, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER && ++ticks == 30) KillTimer(w, static_cast<UINT>(wParam));
    return false;
  };
  SetTimer(window, 1, 1, nullptr);
  EXPECT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(ticks, 30);
  EXPECT_EQ(GetTickCount(), 30u);
}

TEST(Messages, DefaultCloseDestroysTheWindowAndSendsDestroy) {
  HWND window = FreshRecorder();
  PumpNow();
  seen.clear();
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  RECT rect{};
  EXPECT_FALSE(GetWindowRect(window, &rect));
  EXPECT_FALSE(PostMessage(window, 0x400, 0, 0));
  // A destroyed window's posted messages and timers go with it.
  EXPECT_EQ(PumpNow(), 0);
}

TEST(Messages, DefaultWindowIsTheWorkArea) {
  HWND window = FreshRecorder();
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 26);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(rect.bottom, 320);
  EXPECT_EQ(FindWindow(u"Recorder", u"Tester"), window);
  EXPECT_EQ(FindWindow(u"Recorder", u"Other"), nullptr);
}

TEST(Messages, QuitEndsGetMessageWithItsCode) {
  FreshRecorder();
  PumpNow();
  PostQuitMessage(3);
  MSG msg{};
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

struct KeyCase {
  const char* what;
  void (*press)(HWND main);
  int commands;    // WM_COMMAND 40003 the accelerator made
  UINT keyDown;    // the WM_KEYDOWN code the window saw (0: none)
};

const KeyCase kKeyCases[] = {
    {"Ctrl+A", [](HWND) { handheld::PressCtrl('a'); }, 1, 0},
    {"hardware A", [](HWND) { handheld::PressKey(handheld::Key::A); }, 0, 0xC1},
    {"A without Ctrl", [](HWND main) { PostMessage(main, WM_KEYDOWN, 'A', 0); }, 0, 'A'},
};

TEST(Messages, AcceleratorsTurnCtrlKeysIntoCommands) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    HWND window = FreshRecorder();
    PumpNow();
    HACCEL table = LoadAccelerators(&kModule, MAKEINTRESOURCE(3));
    ASSERT_NE(table, nullptr);
    c.press(window);
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!TranslateAccelerator(msg.hwnd, table, &msg)) DispatchMessage(&msg);
    }
    int commands = 0;
    UINT keyDown = 0;
    for (const Seen& s : seen) {
      if (s.message == WM_COMMAND && LOWORD(s.wParam) == 40003 && HIWORD(s.wParam) == 1) ++commands;
      if (s.message == WM_KEYDOWN) keyDown = static_cast<UINT>(s.wParam);
      EXPECT_EQ(s.window, window);
    }
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(keyDown, c.keyDown);
  }
}

}  // namespace
