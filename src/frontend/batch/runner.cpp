// The bench driver and its outputs.
#include "frontend/batch/runner.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/results.h"
#include "frontend/atomic_file.h"
#include "frontend/batch/interrupt.h"
#include "frontend/batch/json.h"
#include "frontend/batch/results_output.h"
#include "frontend/batch/session.h"
#include "frontend/batch/stats.h"
#include "frontend/png_writer.h"
#include "frontend/sdl/window.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace batch {
namespace {

constexpr uint32_t kCloseLimitMs = 10000;

// One line on stderr that says where the run is; redrawn in place on a terminal.
struct ProgressLine {
  bool enabled = false;
  bool terminal = false;
  void Show(const std::string& text) {
    if (!enabled) return;
    if (terminal) std::fprintf(stderr, "\r\033[K%s", text.c_str());
    else std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  void Clear() {
    if (enabled && terminal) std::fprintf(stderr, "\r\033[K");
  }
};

struct BenchOutcome {
  bool ok = false;
  std::string error;
  BenchReport report;
  handheld::Screen screenshot;
};

// Runs every warm-up and measured run, on whichever thread drives the device.
void Drive(const Options& options, const std::vector<const TestId*>& tests, Session* session, ProgressLine* progress,
           BenchOutcome* outcome) {
  if (!WaitUntilIdle()) {
    outcome->error = "the program ended before the benchmark could start";
    return;
  }
  handheld::TakeTickReadings();
  int total = options.warmup + options.runs;
  for (int run = 0; run < total; ++run) {
    bool measured = run >= options.warmup;
    bool dumping = run == 0 && !options.dumpFrames.empty();
    for (size_t t = 0; t < tests.size(); ++t) {
      const TestId& test = *tests[t];
      std::string where = measured ? "run " + std::to_string(run - options.warmup + 1) + "/" + std::to_string(options.runs)
                                   : "warm-up " + std::to_string(run + 1) + "/" + std::to_string(options.warmup);
      progress->Show(where + ": " + test.name + " (" + std::to_string(t + 1) + "/" + std::to_string(tests.size()) + ")");
      if (dumping) SetDumpTest(session, test.name);
      handheld::PostCommand(test.command);
      bool idle = WaitUntilIdle();
      if (dumping) SetDumpTest(session, "");
      std::vector<handheld::TickReading> readings = handheld::TakeTickReadings();
      if (!idle) {
        outcome->error = std::string("the program ended during the ") + test.name + " test";
        return;
      }
      if (std::string error = DumpError(session); !error.empty()) {
        outcome->error = error;
        return;
      }
      if (measured) outcome->report.timings[test.name].push_back(PairReadings(readings));
    }
    if (measured) {
      for (int slot = 0; slot < kScoreCount; ++slot)
        if (auto number = ScoreNumber(ResultTable[slot])) outcome->report.values[slot].push_back(*number);
    }
  }
  progress->Clear();
  for (int slot = 0; slot < kScoreCount; ++slot) outcome->report.texts[slot] = ResultTable[slot];
  outcome->report.missingFiles = handheld::MissingFilesOpened();
  if (!options.screenshot.empty()) outcome->screenshot = CurrentScreen();
  if (!CloseProgram(kCloseLimitMs)) {
    outcome->error = "the program did not close after \"Exit\"";
    return;
  }
  outcome->ok = true;
}

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

// Writes to a file through the whole-or-nothing writer, or to stdout for "-".
bool Emit(const std::string& target, const std::string& text, std::string* error) {
  if (target == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) {
      *error = "cannot write to standard output";
      return false;
    }
    return true;
  }
  return frontend::WriteFileAtomic(target, text, error);
}

}  // namespace

bool HaveDeviceRoot(const std::string& deviceRoot) {
  if (!deviceRoot.empty()) return true;
  std::fprintf(stderr, "quorvane: no device root found (give --device-root DIR or set QUORVANE_DEVICE_ROOT)\n");
  return false;
}

handheld::DeviceOptions BatchDeviceOptions(const Options& options, const std::string& deviceRoot) {
  handheld::DeviceOptions device;
  device.deviceRoot = deviceRoot;
  device.profile = options.device;
  device.clock = options.clock;
  device.singleInstance = false;
  return device;
}

int RunBench(const Options& options, const std::string& deviceRoot, const std::function<int()>& program) {
  // Everything that can be checked before a long run is checked first.
  std::vector<const TestId*> tests;
  if (options.tests.empty()) {
    for (const TestId& id : TestIds()) tests.push_back(&id);
  } else {
    for (const std::string& name : options.tests) tests.push_back(FindTest(name));
  }
  JsonValue baseline;
  if (!options.baseline.empty()) {
    std::string text, error;
    if (!ReadWholeFile(options.baseline, &text, &error) || !ParseJson(text, &baseline, &error) ||
        baseline.kind != JsonValue::Object) {
      if (error.empty()) error = "not a results object";
      std::fprintf(stderr, "quorvane: --baseline %s: %s\n", options.baseline.c_str(), error.c_str());
      return 2;
    }
  }
  for (const std::string* target : {&options.json, &options.csv, &options.screenshot}) {
    std::string error;
    if (!target->empty() && *target != "-" && !frontend::CheckWritableTarget(*target, &error)) {
      std::fprintf(stderr, "quorvane: %s\n", error.c_str());
      return 1;
    }
  }
  if (!HaveDeviceRoot(deviceRoot)) return 1;
  Session session;
  session.answerYes = options.flickerYes;
  session.dumpDir = options.dumpFrames;
  session.dumpFormat = options.dumpFormat;
  if (!options.dumpFrames.empty()) {
    std::string error;
    if (!frontend::MakeDirectories(options.dumpFrames, &error)) {
      std::fprintf(stderr, "quorvane: %s\n", error.c_str());
      return 1;
    }
  }

  ProgressLine progress;
  progress.terminal = ::isatty(STDERR_FILENO) != 0;
  progress.enabled = options.progress == Progress::Always || (options.progress == Progress::Auto && progress.terminal);

  const handheld::DisplayProfile* profile = handheld::FindDisplayProfile(options.device);
  BenchOutcome outcome;
  BenchReport& report = outcome.report;
  report.version = QUORVANE_VERSION;
  report.device = options.device;
  if (profile) {
    report.xPitch = profile->xPitch;
    report.yPitch = profile->yPitch;
    report.formatFlags = profile->formatFlags;
  }
  report.clock = options.clock == handheld::ClockKind::Virtual ? "virtual" : "real";
  report.runs = options.runs;
  report.warmup = options.warmup;
  for (const TestId* test : tests) report.tests.push_back(test->name);

  InstallInterruptHandlers();
  handheld::DeviceOptions device = BatchDeviceOptions(options, deviceRoot);
  handheld::FrontEndSeam seam = SeamFor(&session);
  auto drive = [&] { Drive(options, tests, &session, &progress, &outcome); };
  std::string reason;
  if (options.window && !frontend::WindowAvailable(&reason)) {
    std::fprintf(stderr, "quorvane: %s; running without a window\n", reason.c_str());
  } else if (options.window) {
    std::string error;
    frontend::WindowOptions window;
    frontend::RunWindow(window, device, seam, program, drive, &error);
    // A window that failed (a lost display) says so rather than what the driver saw next.
    if (!error.empty() && !outcome.ok) outcome.error = error;
  }
  if (!options.window || !reason.empty()) {
    std::string error;
    if (!handheld::StartDevice(device, seam, program, &error)) {
      std::fprintf(stderr, "quorvane: cannot start the device: %s\n", error.c_str());
      return 1;
    }
    drive();
    if (outcome.ok || !handheld::DeviceRunning()) handheld::JoinDevice();
  }
  ExitIfInterrupted();
  if (!outcome.ok) {
    progress.Clear();
    std::fprintf(stderr, "quorvane: %s\n", outcome.error.c_str());
    std::fflush(stderr);
    if (handheld::DeviceRunning()) {
      frontend::RemovePendingTempFiles();
      ::_exit(1);  // the program is stuck inside a test; it cannot be joined
    }
    return 1;
  }

  if (!options.dumpFrames.empty()) {
    const DumpFigures dumps = DumpFiguresOf(&session);
    report.dumped = true;
    report.dumpFrames = dumps.frames;
    report.dumpWaits = dumps.waits;
    report.dumpWaitMs = dumps.waitMs;
  }
  for (const std::string& file : report.missingFiles)
    std::fprintf(stderr, "quorvane: warning: the device file %s was missing (the run created it empty)\n", file.c_str());

  FILE* tableStream = options.json == "-" || options.csv == "-" ? stderr : stdout;
  std::string table = TableText(report);
  if (!options.baseline.empty()) table += BaselineText(report, baseline, options.baseline);
  std::fputs(table.c_str(), tableStream);
  std::fflush(tableStream);

  int status = 0;
  auto fail = [&](const std::string& error) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    status = 1;
  };
  std::string error;
  if (!options.json.empty() && !Emit(options.json, JsonText(report), &error)) fail(error);
  if (!options.csv.empty() && !Emit(options.csv, CsvText(report), &error)) fail(error);
  if (!options.screenshot.empty() && !frontend::WritePng(options.screenshot, outcome.screenshot, &error)) fail(error);
  ExitIfInterrupted();
  return status;
}

}  // namespace batch
