// The test suite's one fixture: a fresh handheld, and the benchmark's global records as a program
// starts with them.
//
// MakeFreshDevice makes a new thread-less device (handheld/test_hooks.h: a white screen in the
// profile, no windows, classes or timers, the clock at 0, an empty seam, the display and keys opened
// as start-up opens them) and puts back what tests change of the program's own state: ResultTable,
// the screen snapshot, the application's shell handles, ExplorerState, TreeParams and the 3D test's
// run state. The 3D test's image, canvas and model are made once per process and kept, as in the
// program; the device files' root is the process's (files.h), set where a test needs another.
//
// Use the FreshDevice fixture (TEST_F), or MakeFreshDevice where one test walks several profiles.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/test_hooks.h"
#include "bench/explorer.h"
#include "bench/results.h"
#include "bench/tree.h"
#include "bench/test3d.h"
#include "gfx/test_hooks.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"

namespace fresh {

// The records as the program starts with them, copied before any test runs.
inline const ExplorerStateRecord kExplorerAtStart = ExplorerState;
inline const TreeParamsRecord kTreeAtStart = TreeParams;
inline const Scene3DRecord kSceneAtStart = Scene3D;

}  // namespace fresh

// The program's own records as it starts with them (a new process has them so), for tests that run
// several programs in one process, on any kind of device.
inline void ResetProgramRecords() {
  ResetResultTable();
  ResetScreenSnapshotForTests();
  ResetApplicationForTests();
  ExplorerState = fresh::kExplorerAtStart;
  TreeParams = fresh::kTreeAtStart;
  Scene3D.rotationAngle = fresh::kSceneAtStart.rotationAngle;
  Scene3D.frameCount = fresh::kSceneAtStart.frameCount;
  Scene3D.startTick = fresh::kSceneAtStart.startTick;
  Scene3D.running = fresh::kSceneAtStart.running;
}

inline void MakeFreshDevice(const std::string& profile = "portrait565",
                            handheld::ClockKind clock = handheld::ClockKind::Virtual) {
  handheld::MakeDeviceForTests(profile, clock);
  ResetProgramRecords();
}

class FreshDevice : public ::testing::Test {
 protected:
  void SetUp() override { MakeFreshDevice(); }
};
