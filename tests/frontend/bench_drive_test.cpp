// The bench's driver on a threaded device: a test whose command finds a menu, message box or dialog
// open (a person's, in the window of `bench --window`) is not run, and the bench fails with one line
// rather than report scores that are not this run's.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "frontend/batch/bench_run.h"
#include "frontend/batch/session.h"
#include "support/fresh_device.h"

namespace {

TEST_F(FreshDevice, ABenchTestThatFindsADialogOpenFailsTheRun) {
  batch::Session session;
  handheld::DeviceOptions device;
  device.deviceRoot = QUORVANE_SOURCE_DIR "/device";
  device.clock = handheld::ClockKind::Virtual;
  device.singleInstance = false;
  std::string error;
  ASSERT_TRUE(handheld::StartDevice(device, batch::SeamFor(&session), [] { return RunApplication(AppInstance(), SW_SHOW); },
                                    &error))
      << error;
  ASSERT_TRUE(handheld::WaitIdle(60000));
  handheld::PressCtrl('a');  // About, as a person would open it in the window
  ASSERT_TRUE(handheld::WaitIdle(60000));

  batch::Options options;
  options.command = batch::Command::Bench;
  options.clock = handheld::ClockKind::Virtual;
  options.tests = {"summary"};
  const std::vector<const batch::TestId*> tests = batch::ChosenTests(options);
  batch::BenchOutcome outcome;
  batch::DriveBench(options, tests, &session, nullptr, &outcome);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "the summary test did not run: a menu, message box or dialog was open");
  EXPECT_EQ(handheld::CommandsNotDelivered(), 1u);
  // Closed as "Exit" closes it, About and all.
  EXPECT_FALSE(handheld::DeviceRunning());
  handheld::JoinDevice();
}

}  // namespace
