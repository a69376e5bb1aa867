// The bench's driver and the report's heading (see bench_run.h).
#include "frontend/batch/bench_run.h"

#include "frontend/batch/device_scores.h"
#include "frontend/batch/headless.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace batch {

std::vector<const TestId*> ChosenTests(const Options& options) {
  std::vector<const TestId*> tests;
  if (options.tests.empty()) {
    for (const TestId& id : TestIds()) tests.push_back(&id);
  } else {
    for (const std::string& name : options.tests)
      if (const TestId* test = FindTest(name)) tests.push_back(test);
  }
  return tests;
}

BenchReport NewReport(const Options& options, const std::vector<const TestId*>& tests) {
  BenchReport report;
  report.version = QUORVANE_VERSION;
  report.device = options.device;
  if (const handheld::DisplayProfile* profile = handheld::FindDisplayProfile(options.device)) {
    report.xPitch = profile->xPitch;
    report.yPitch = profile->yPitch;
    report.formatFlags = profile->formatFlags;
  }
  report.clock = options.clock == handheld::ClockKind::Virtual ? "virtual" : "real";
  report.runs = options.runs;
  report.warmup = options.warmup;
  for (const TestId* test : tests) report.tests.push_back(test->name);
  return report;
}

// After each test the scores are copied on the handheld's thread; the records stored since the copy
// before are that test's timed stretches. Frames are dumped and hashed in the first run only.
void DriveBench(const Options& options, const std::vector<const TestId*>& tests, Session* session,
                const ProgressFn& progress, BenchOutcome* outcome) {
  if (!WaitUntilIdle()) {
    outcome->error = "the program ended before the benchmark could start";
    return;
  }
  DeviceScores scores = ReadDeviceScores();
  uint32_t seen = LatestSequence(scores);
  int total = options.warmup + options.runs;
  for (int run = 0; run < total; ++run) {
    bool measured = run >= options.warmup;
    bool dumping = run == 0 && (!options.dumpFrames.empty() || options.frameHashes);
    const uint32_t runStart = seen;
    for (size_t t = 0; t < tests.size(); ++t) {
      const TestId& test = *tests[t];
      std::string where = measured ? "run " + std::to_string(run - options.warmup + 1) + "/" + std::to_string(options.runs)
                                   : "warm-up " + std::to_string(run + 1) + "/" + std::to_string(options.warmup);
      if (progress) progress(where + ": " + test.name + " (" + std::to_string(t + 1) + "/" + std::to_string(tests.size()) + ")");
      if (dumping) SetDumpTest(session, test.name);
      const uint64_t dropped = handheld::CommandsNotDelivered();
      handheld::PostCommand(test.command);
      bool idle = WaitUntilIdle();
      if (dumping) SetDumpTest(session, "");
      if (!idle) {
        outcome->error = std::string("the program ended during the ") + test.name + " test";
        return;
      }
      if (std::string error = DumpError(session); !error.empty()) {
        outcome->error = error;
        return;
      }
      std::string error = OutOfMemoryError();
      // A person who opened the menu or About in the window meanwhile (bench --window, the page):
      // the test was not run, and its scores must not pass for this run's.
      if (error.empty() && handheld::CommandsNotDelivered() != dropped)
        error = std::string("the ") + test.name + " test did not run: a menu, message box or dialog was open";
      if (!error.empty()) {
        std::string stuck;
        CloseAsExit(&stuck);  // one that will not close ends the process with this line (ExitStuck)
        outcome->error = error;
        return;
      }
      scores = ReadDeviceScores();
      if (measured) outcome->report.timings[test.name].push_back(StretchesSince(scores, seen));
      seen = LatestSequence(scores);
    }
    if (measured) AddRunScores(scores, runStart, &outcome->report);
  }
  if (progress) progress("");
  outcome->report.texts = scores.texts;
  outcome->report.missingFiles = handheld::MissingFilesOpened();
  outcome->report.fileProblems = handheld::DeviceFileProblems();
  if (options.frameHashes) {
    outcome->report.hashed = true;
    outcome->report.frameHashes = FrameHashesOf(session);
  }
  if (!options.screenshot.empty()) outcome->screenshot = CurrentScreen();
  if (!CloseAsExit(&outcome->error)) return;
  outcome->ok = true;
}

}  // namespace batch
