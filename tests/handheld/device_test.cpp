// The device on its own thread, driven from the test's thread as a front end drives it: commands,
// keys decided when they are delivered, message boxes, idle waits, jobs on the handheld's thread, the
// virtual clock and the end of the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "handheld/device.h"
#include "handheld/keys.h"
#include "handheld/windows.h"
#include "platform/gapi.h"
#include "support/test_program.h"
#include "window_fixture.h"

namespace {

struct Record {
  std::atomic<int> commands{0};
  std::atomic<int> lastCommand{0};
  std::atomic<int> keys{0};
  std::atomic<int> ticks{0};
  std::atomic<int> tickLimit{0};
  std::atomic<int> boxResult{0};
  std::atomic<int> exitCode{-1};
  std::atomic<int> lastKey{0};
  std::atomic<bool> busy{false};
  std::atomic<bool> release{false};
};
Record* record = nullptr;

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      record->commands++;
      record->lastCommand = LOWORD(wParam);
      if (LOWORD(wParam) == 1) SetTimer(window, 1, 10, nullptr);
      if (LOWORD(wParam) == 2) {
        record->ticks = 0;
        record->tickLimit = 25;
        SetTimer(window, 1, 1, nullptr);
      }
      if (LOWORD(wParam) == 3) record->boxResult = MessageBox(window, u"Sure?", u"Info", MB_YESNO);
      if (LOWORD(wParam) == 4) {  // a long task inside one handler, as a 2D test's timed stretch is
        record->busy = true;
        while (!record->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        record->busy = false;
      }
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

// The test's program: the recording procedure, the display and keys opened, and a menu bar from the
// window tests' module (items First (10), a separator, Second (20), Third (30)).
int Program() {
  return RunTestProgram(Proc, u"DeviceTest", [](HWND window) {
    GXOpenDisplay(window, GX_FULLSCREEN);
    SHMENUBARINFO bar{};
    bar.cbSize = 32;
    bar.hwndParent = window;
    bar.nToolBarId = 102;
    bar.hInstRes = &wintest::kModule;
    SHCreateMenuBar(&bar);
    GXOpenInput();
  });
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
  return static_cast<bool>(handheld::StartDevice(options, Seam(), Program, &error));
}

bool ModalOpen() {
  return handheld::OnDevice([] { return handheld::TopModalWindow() != nullptr; });
}

class Device : public ::testing::Test {
 protected:
  void SetUp() override { record = &record_; }
  void TearDown() override {
    if (handheld::DeviceRunning()) handheld::RequestClose();
    handheld::JoinDevice();
  }
  Record record_;
};

TEST_F(Device, RunsTheProgramOnItsThreadAndTakesInputFromOthers) {
  ASSERT_TRUE(Start(handheld::ClockKind::Real));
  // Sent before the program made its window: kept until the window exists.
  handheld::PostCommand(100);
  handheld::PressKey(handheld::Key::Start);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(record_.commands, 1);
  EXPECT_EQ(record_.keys, 1);
  EXPECT_EQ(record_.lastKey, handheld::kKeyStart);

  const handheld::Screen screen = handheld::ScreenNow();
  EXPECT_NE(screen[2 * 240 + 120], 0xFFFF);   // the task bar
  EXPECT_EQ(screen[150 * 240 + 120], 0xFFFF);  // the white window

  handheld::RequestClose();
  EXPECT_EQ(handheld::JoinDevice(), 7);
  EXPECT_EQ(record_.exitCode, 7);
  EXPECT_FALSE(handheld::DeviceRunning());
  EXPECT_FALSE(handheld::WaitIdle(10));
}

// A message box or dialog waiting for its answer waits for the user: the program is idle, and a
// script's `idle` returns while it is open.
TEST_F(Device, ABoxWaitingForItsAnswerIsIdle) {
  ASSERT_TRUE(Start(handheld::ClockKind::Real));
  ASSERT_TRUE(handheld::WaitIdle(10000));
  handheld::PostCommand(3);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_TRUE(ModalOpen());
  EXPECT_EQ(record_.boxResult, 0);  // not answered yet
  handheld::PressKey(handheld::Key::Escape);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_FALSE(ModalOpen());
  EXPECT_EQ(record_.boxResult, IDNO);
  EXPECT_EQ(record_.keys, 0);  // Escape was the box's, not the Start key
}

// Keys given all at once, before the menu is open, are each decided when the handheld gets to them:
// F10 opens the menu, the Downs move in it, Enter chooses. None reaches the main window.
TEST_F(Device, KeysAreDecidedWhenTheyAreDelivered) {
  ASSERT_TRUE(Start(handheld::ClockKind::Real));
  ASSERT_TRUE(handheld::WaitIdle(10000));  // the menu bar exists
  using handheld::Key;
  for (handheld::Key key : {handheld::Key::Menu, handheld::Key::Down, handheld::Key::Down, handheld::Key::Enter})
    handheld::PressKey(key);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(record_.lastCommand, 20);  // past the separator: the second item
  EXPECT_EQ(record_.keys, 0);
  // With nothing open the same arrow is a hardware key; the d-pad button moves in an open menu.
  handheld::PressKey(Key::Down);
  handheld::PressKey(Key::Menu);
  handheld::PressKey(handheld::Key::Up);
  handheld::PressKey(handheld::Key::A);  // not the menu's: dropped while it is open
  handheld::PressKey(Key::Enter);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(record_.keys, 1);
  EXPECT_EQ(record_.lastKey, handheld::kKeyDown);
  EXPECT_EQ(record_.lastCommand, 30);  // Up from nothing selected: the last item
}

TEST_F(Device, JobsRunOnTheHandheldsThreadAtAQuietMoment) {
  ASSERT_TRUE(Start(handheld::ClockKind::Real));
  ASSERT_TRUE(handheld::WaitIdle(10000));
  const std::thread::id self = std::this_thread::get_id();
  const std::thread::id there = handheld::OnDevice([] { return std::this_thread::get_id(); });
  EXPECT_NE(there, self);
  // Asked from the handheld's own thread, a job runs at once instead of waiting for itself.
  EXPECT_EQ(handheld::OnDevice([] { return handheld::OnDevice([] { return 5; }); }), 5);

  // Inside a long handler the program is not at a quiet moment: the job waits until it returns.
  handheld::PostCommand(4);
  while (!record_.busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<bool> ran{false};
  std::thread asker([&] {
    handheld::RunOnDevice([&] {
      EXPECT_FALSE(record_.busy);
      ran = true;
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ran);
  record_.release = true;
  asker.join();
  EXPECT_TRUE(ran);

  // Once the program has ended, a job runs on the caller's thread.
  handheld::RequestClose();
  handheld::JoinDevice();
  EXPECT_EQ(handheld::OnDevice([] { return std::this_thread::get_id(); }), self);
  EXPECT_EQ(handheld::ScreenNow().size(), size_t(handheld::kScreenPixels));
}

TEST_F(Device, WaitInputTakenFollowsTheQueue) {
  ASSERT_TRUE(Start(handheld::ClockKind::Real));
  ASSERT_TRUE(handheld::WaitIdle(10000));
  handheld::PostCommand(4);  // holds the program until released
  handheld::PostCommand(100);
  handheld::PostCommand(101);
  EXPECT_FALSE(handheld::WaitInputTaken(50));
  EXPECT_GE(handheld::InputBacklog(), 1u);
  record_.release = true;
  EXPECT_TRUE(handheld::WaitInputTaken(10000));
  EXPECT_EQ(handheld::InputBacklog(), 0u);
  ASSERT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(record_.lastCommand, 101);
}

TEST_F(Device, VirtualClockMovesOnlyWhenTold) {
  ASSERT_TRUE(Start(handheld::ClockKind::Virtual));
  handheld::PostCommand(1);  // a 10 ms timer
  handheld::RunFor(100);
  EXPECT_EQ(record_.ticks, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(record_.ticks, 10);  // real time passing changes nothing
  handheld::RunFor(5);
  EXPECT_EQ(record_.ticks, 10);
  handheld::RunFor(5);
  EXPECT_EQ(record_.ticks, 11);

  handheld::PostCommand(2);  // a 1 ms timer that stops itself after 25 ticks
  EXPECT_TRUE(handheld::WaitIdle(10000));
  EXPECT_EQ(record_.ticks, 25);
  handheld::RequestClose();
  EXPECT_EQ(handheld::JoinDevice(), 7);
}

TEST(DeviceStart, RefusesAnUnknownProfile) {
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
