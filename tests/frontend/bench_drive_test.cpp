// The bench's driver on a threaded device: a test whose command finds a menu, message box or dialog
// open (a person's, in the window of `bench --window`) is not run, and the bench fails with one line
// rather than report scores that are not this run's.
#include <gtest/gtest.h>

#include <string>

#include "frontend/core/bench_run.h"
#include "frontend/core/program.h"
#include "support/fresh_device.h"

namespace {

TEST_F(FreshDevice, ABenchTestThatFindsADialogOpenFailsTheRun) {
  frontend::BenchRequest request;
  request.clock = handheld::ClockKind::Virtual;
  request.tests = {"summary"};
  batch::BenchRun run(request);
  std::string error;
  handheld::DeviceHandle device = handheld::StartDevice(
      batch::DrivenDeviceOptions(request, QUORVANE_SOURCE_DIR "/device"), run.Seam(), frontend::RunProgram, &error);
  ASSERT_TRUE(device) << error;
  ASSERT_TRUE(device.WaitIdle(60000));
  device.PressCtrl('a');  // About, as a person would open it in the window
  ASSERT_TRUE(device.WaitIdle(60000));

  const frontend::CancelToken never;
  const batch::BenchOutcome outcome = run.Drive(device, never, nullptr);
  EXPECT_EQ(outcome.status, batch::BenchStatus::Failed);
  EXPECT_EQ(outcome.error, "the summary test did not run: a menu, message box or dialog was open");
  EXPECT_EQ(device.CommandsNotDelivered(), 1u);
  // Closed as "Exit" closes it, About and all.
  EXPECT_FALSE(device.Running());
  device.Join();
}

}  // namespace
