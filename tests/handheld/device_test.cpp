// The device on its own thread, driven from the test's thread as a front end drives it: commands,
// keys, message boxes, idle waits, the virtual clock, captures and the end of the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "handheld/device.h"
#include "handheld/keys.h"
#include "platform/gapi.h"

namespace {

struct Record {
  std::atomic<int> commands{0};
  std::atomic<int> keys{0};
  std::atomic<int> ticks{0};
  std::atomic<int> tickLimit{0};
  std::atomic<int> boxResult{0};
  std::atomic<int> exitCode{-1};
  std::atomic<int> lastKey{0};
};
Record* record = nullptr;

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      record->commands++;
      if (LOWORD(wParam) == 1) SetTimer(window, 1, 10, nullptr);
      if (LOWORD(wParam) == 2) {
        record->ticks = 0;
        record->tickLimit = 25;
        SetTimer(window, 1, 1, nullptr);
      }
      if (LOWORD(wParam) == 3) record->boxResult = MessageBox(window, u"Sure?", u"Info", MB_YESNO);
      return 0;
    case WM_KEYDOWN:
      record->keys++;
      record->lastKey = static_cast<int>(wParam);
      return 0;
    case WM_TIMER:
      if (++record->ticks == record->tickLimit) KillTimer(window, 1);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(7);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

int Program() {
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"DeviceTest";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, u"DeviceTest", u"Device test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
  if (window == nullptr || GXOpenDisplay(window, GX_FULLSCREEN) == 0) return 1;
  GXOpenInput();
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

handheld::FrontEndSeam Seam() {
  handheld::FrontEndSeam seam;
  seam.exited = [](void*, int code) { record->exitCode = code; };
  return seam;
}

bool Start(handheld::ClockKind clock) {
  handheld::DeviceOptions options;
  options.clock = clock;
  options.singleInstance = false;
  std::string error;
  return handheld::StartDevice(options, Seam(), Program, &error);
}

TEST(Device, RunsTheProgramOnItsThreadAndTakesInputFromOthers) {
  Record r;
  record = &r;
  ASSERT_TRUE(Start(handheld::ClockKind::Real));
  // Sent before the program made its window: kept until the window exists.
  handheld::PostCommand(100);
  handheld::PressKey(handheld::Key::Start);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(r.commands, 1);
  EXPECT_EQ(r.keys, 1);
  EXPECT_EQ(r.lastKey, handheld::kKeyStart);

  const handheld::Screen screen = handheld::CaptureScreen();
  EXPECT_NE(screen[2 * 240 + 120], 0xFFFF);   // the task bar
  EXPECT_EQ(screen[150 * 240 + 120], 0xFFFF);  // the white window

  // A message box opened on the handheld's thread is answered from this one.
  handheld::PostCommand(3);
  for (int i = 0; i < 1000 && !handheld::ModalOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(handheld::ModalOpen());
  EXPECT_FALSE(handheld::WaitIdle(50));  // a box is open: not idle
  handheld::Navigate(handheld::NavKey::Escape);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(r.boxResult, IDNO);

  handheld::RequestClose();
  EXPECT_EQ(handheld::JoinDevice(), 7);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_FALSE(handheld::DeviceRunning());
  EXPECT_FALSE(handheld::WaitIdle(10));
}

TEST(Device, VirtualClockMovesOnlyWhenTold) {
  Record r;
  record = &r;
  ASSERT_TRUE(Start(handheld::ClockKind::Virtual));
  handheld::PostCommand(1);  // a 10 ms timer
  handheld::RunFor(100);
  EXPECT_EQ(r.ticks, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(r.ticks, 10);  // real time passing changes nothing
  handheld::RunFor(5);
  EXPECT_EQ(r.ticks, 10);
  handheld::RunFor(5);
  EXPECT_EQ(r.ticks, 11);

  handheld::PostCommand(2);  // a 1 ms timer that stops itself after 25 ticks
  EXPECT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(r.ticks, 25);
  handheld::RequestClose();
  EXPECT_EQ(handheld::JoinDevice(), 7);
}

TEST(Device, RefusesAnUnknownProfile) {
  handheld::DeviceOptions options;
  options.profile = "sideways";
  options.singleInstance = false;
  std::string error;
  EXPECT_FALSE(handheld::StartDevice(options, {}, Program, &error));
  EXPECT_NE(error.find("sideways"), std::string::npos);
  EXPECT_EQ(handheld::FindDisplayProfile("rotated565")->xPitch, -640);
  EXPECT_EQ(handheld::DisplayProfiles().size(), 4u);
}

}  // namespace
