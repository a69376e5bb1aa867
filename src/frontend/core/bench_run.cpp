// The bench's driver, its start and the report's heading (see bench_run.h).
#include "frontend/core/bench_run.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "frontend/core/auto_runs.h"
#include "frontend/core/bench_options.h"
#include "frontend/core/device_scores.h"
#include "frontend/results/host_context.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace batch {

std::vector<const TestId*> ChosenTests(const frontend::BenchRequest& options) {
  std::vector<const TestId*> tests;
  if (options.tests.empty()) {
    for (const TestId& id : TestIds()) tests.push_back(&id);
  } else {
    for (const std::string& name : options.tests)
      if (const TestId* test = FindTest(name)) tests.push_back(test);
  }
  return tests;
}

BenchReport NewReport(const frontend::BenchRequest& options, const std::vector<const TestId*>& tests) {
  BenchReport report;
  report.version = QUORVANE_VERSION;
  report.device = options.device;
  if (const handheld::DisplayProfile* profile = handheld::FindDisplayProfile(options.device)) {
    report.xPitch = profile->xPitch;
    report.yPitch = profile->yPitch;
    report.formatFlags = profile->formatFlags;
  }
  report.clock = frontend::ClockWord(options.clock);
  report.runs = options.runs == frontend::kAutoRuns ? 0 : options.runs;
  report.warmup = options.warmup;
  for (const TestId* test : tests) report.tests.push_back(test->name);
  return report;
}

std::string OutOfMemoryError(const handheld::DeviceHandle& device) {
  const std::string work = device.OutOfMemoryWhile();
  return work.empty() ? std::string() : "out of memory while " + work;
}

BenchRun::BenchRun(const frontend::BenchRequest& request, FrontEndFacts facts)
    : request_(request), facts_(std::move(facts)), tests_(ChosenTests(request)) {
  Configure(&session_, request);
}

// After each run the scores are copied on the handheld's thread; in a measured run, every test's
// timed stretches are the records it stored in that run (each record names its test). The frame
// timeline is emptied before each test's command and taken after it: every frame the test presented.
// Frames are dumped and hashed in the first run only. With --runs auto, after each measured run the
// scores are tallied against the target and the runs stop as auto_runs.h says.
BenchOutcome BenchRun::Drive(handheld::DeviceHandle& device, const frontend::CancelToken& cancel,
                             const ProgressFn& progress) {
  const frontend::BenchRequest& options = request_;
  const std::vector<const TestId*>& tests = tests_;
  Session* session = &session_;
  BenchOutcome outcome;
  BenchOutcome* result = &outcome;
  result->report = NewReport(options, tests);
  // A failure: Stuck when the program still runs (inside a test), else Failed.
  auto fail = [&](const std::string& error) {
    result->error = error;
    result->status = device.Running() ? BenchStatus::Stuck : BenchStatus::Failed;
    return outcome;
  };
  auto cancelled = [&] {
    result->status = BenchStatus::Cancelled;
    return outcome;
  };
  switch (WaitUntilIdle(device, cancel)) {
    case Wait::Done: break;
    case Wait::Cancelled: return cancelled();
    default: return fail("the program ended before the benchmark could start");
  }
  DeviceScores scores = ReadDeviceScores(device);
  results::HostContext& context = result->report.context = results::ReadHostContext();
  if (!facts_.frontEnd.empty()) context.frontEnd = facts_.frontEnd;
  context.userAgent = facts_.userAgent;
  const results::RunSnapshot start = results::TakeRunSnapshot();
  const bool automatic = options.runs == frontend::kAutoRuns;
  const int total = options.warmup + (automatic ? frontend::kMaxRuns : options.runs);
  const std::string ofRuns = automatic ? " (auto)" : "/" + std::to_string(options.runs);
  const auto began = std::chrono::steady_clock::now();
  for (int run = 0; run < total; ++run) {
    bool measured = run >= options.warmup;
    bool dumping = run == 0 && (!options.dumpFrames.empty() || options.frameHashes);
    const uint32_t runStart = LatestSequence(scores);
    for (size_t t = 0; t < tests.size(); ++t) {
      const TestId& test = *tests[t];
      std::string where = measured ? "run " + std::to_string(run - options.warmup + 1) + ofRuns
                                   : "warm-up " + std::to_string(run + 1) + "/" + std::to_string(options.warmup);
      if (progress) progress(where + ": " + test.name + " (" + std::to_string(t + 1) + "/" + std::to_string(tests.size()) + ")");
      if (dumping) SetDumpTest(session, test.name);
      const uint64_t dropped = device.CommandsNotDelivered();
      device.OnDevice(handheld::TakeFrameTimeline);  // what was drawn before is not this test's
      device.PostCommand(test.command);
      const Wait idle = WaitUntilIdle(device, cancel);
      if (dumping) SetDumpTest(session, "");
      if (idle == Wait::Cancelled) return cancelled();
      if (idle != Wait::Done) return fail(std::string("the program ended during the ") + test.name + " test");
      if (std::string error = DumpError(session); !error.empty()) return fail(error);
      std::string error = OutOfMemoryError(device);
      // A person who opened the menu or About in the window meanwhile (bench --window, the page):
      // the test was not run, and its scores must not pass for this run's.
      if (error.empty() && device.CommandsNotDelivered() != dropped)
        error = std::string("the ") + test.name + " test did not run: a menu, message box or dialog was open";
      if (!error.empty()) {
        // Closed as "Exit" closes it; one that will not close is Stuck, with this line.
        if (CloseProgram(device, kCloseLimitMs, cancel) == Wait::Cancelled) return cancelled();
        return fail(error);
      }
      const handheld::FrameTimeline frames = device.OnDevice(handheld::TakeFrameTimeline);
      if (measured) result->report.frameTimes[test.name].push_back(PresentTimesMs(frames));
    }
    scores = ReadDeviceScores(device);
    if (!measured) continue;
    AddRunScores(scores, runStart, &result->report);
    for (const TestId* test : tests)
      result->report.timings[test->name].push_back(StretchesOf(scores, test->command, runStart));
    if (automatic) {
      AutoRunsReport tally;
      tally.targetPct = frontend::TargetPercentOf(options);
      tally.maxTimeS = frontend::MaxTimeOf(options);
      tally.elapsedS = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      TallyTarget(result->report, tally.targetPct, &tally);
      const int done = run - options.warmup + 1;
      result->report.runs = done;
      tally.stopped = AutoStopReason(done, tally, tally.elapsedS, tally.maxTimeS);
      result->report.autoRuns = tally;
      if (!tally.stopped.empty()) break;
    }
  }
  if (progress) progress("");
  results::AddRunSnapshots(start, results::TakeRunSnapshot(), &context);
  result->report.texts = scores.texts;
  result->report.missingFiles = handheld::MissingFilesOpened();
  result->report.fileProblems = handheld::DeviceFileProblems();
  if (options.frameHashes) {
    result->report.hashed = true;
    result->report.frameHashes = FrameHashesOf(session);
  }
  if (!options.dumpFrames.empty()) {
    const DumpFigures dumps = DumpFiguresOf(session);
    result->report.dumped = true;
    result->report.dumpFrames = dumps.frames;
    result->report.dumpWaits = dumps.waits;
    result->report.dumpWaitMs = dumps.waitMs;
  }
  if (!options.screenshot.empty()) result->screenshot = device.ScreenNow();
  switch (CloseProgram(device, kCloseLimitMs, cancel)) {
    case Wait::Cancelled: return cancelled();
    case Wait::Stuck: return fail("the program did not close after \"Exit\"");
    default: break;
  }
  device.Join();
  result->status = BenchStatus::Ok;
  return outcome;
}

BenchOutcome RunBench(const frontend::BenchRequest& request, const std::string& deviceRoot,
                      const std::function<int()>& program, const frontend::CancelToken& cancel,
                      const ProgressFn& progress, BenchWatcher* watcher) {
  BenchRun run(request);
  const handheld::DeviceOptions deviceOptions = DrivenDeviceOptions(request, deviceRoot);
  BenchOutcome outcome;
  if (watcher != nullptr) {
    const std::string lost = watcher->Watch(deviceOptions, run.Seam(), program, [&](handheld::DeviceHandle& device) {
      outcome = run.Drive(device, cancel, progress);
    });
    // A window that failed (a lost display) says so rather than what the driver saw next.
    if (!lost.empty() && outcome.status != BenchStatus::Ok) {
      outcome.error = lost;
      if (outcome.status == BenchStatus::Cancelled) outcome.status = BenchStatus::Failed;
    }
    return outcome;
  }
  std::string error;
  handheld::DeviceHandle device;
  try {
    device = handheld::StartDevice(deviceOptions, run.Seam(), program, &error);
  } catch (const std::system_error& failure) {
    // Its thread could not be started (out of memory or threads).
    error = failure.what();
  }
  if (!device) {
    outcome.error = "cannot start the device: " + error;
    return outcome;
  }
  return run.Drive(device, cancel, progress);
}

}  // namespace batch
