// The bench driver and its outputs.
#include "frontend/batch/runner.h"

#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "frontend/atomic_file.h"
#include "frontend/batch/headless.h"
#include "frontend/core/interrupt.h"
#include "frontend/echo.h"
#include "frontend/input_file.h"
#include "frontend/png_writer.h"
#include "frontend/report/results_output.h"
#include "frontend/standard_streams.h"

namespace batch {
namespace {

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

// Writes to a file through the whole-or-nothing writer, or to stdout for "-" and its other names.
bool Emit(const std::string& target, const std::string& text, std::string* error) {
  if (frontend::WritesStandardOutput(target)) {
    *error = frontend::WriteStandardOutput(text);
    return error->empty();
  }
  return frontend::WriteFileAtomic(target, text, error);
}

// The baseline's file name as messages and the comparison show it.
std::string BaselineName(const Options& options) { return frontend::EchoText(options.baseline, frontend::kEchoPathChars); }

}  // namespace

int RunBenchCommand(const Options& options, const std::string& deviceRoot, const std::function<int()>& program,
                    BenchWatcher* watcher) {
  // Everything that can be checked before a long run is checked first.
  nlohmann::json baseline;
  if (!options.baseline.empty()) {
    // As for every input: a file that cannot be read is 1; a folder, an oversized file or one that
    // holds no results is bad usage, 2.
    std::string text, error;
    const frontend::InputStatus read = frontend::ReadInputFile(options.baseline, frontend::kInputFileLimit,
                                                               frontend::Overflow::Refuse, &text, &error);
    if (read != frontend::InputStatus::Ok) {
      std::fprintf(stderr, "quorvane: --baseline: %s\n", error.c_str());
      return frontend::ExitStatusFor(read);
    }
    if (!ParseBaseline(text, &baseline, &error)) {
      std::fprintf(stderr, "quorvane: --baseline %s: %s\n", BaselineName(options).c_str(), error.c_str());
      return 2;
    }
  }
  // The frame dumps' folder is made first, so that a file may be asked for inside it.
  std::vector<std::string> dumpFolders;
  for (const TestId* test : ChosenTests(options)) dumpFolders.push_back(test->name);
  if (const int status = PrepareHeadless(options, deviceRoot, dumpFolders); status != 0) return status;
  for (const std::string* target : {&options.json, &options.csv, &options.screenshot}) {
    std::string error;
    if (!target->empty() && *target != "-" && !frontend::CheckWritableTarget(*target, &error)) {
      std::fprintf(stderr, "quorvane: %s\n", error.c_str());
      return 1;
    }
  }

  ProgressLine progress;
  progress.terminal = ::isatty(STDERR_FILENO) != 0;
  progress.enabled = options.progress == Progress::Always || (options.progress == Progress::Auto && progress.terminal);

  const frontend::CancelToken& interrupted = frontend::InterruptToken();
  const BenchOutcome outcome = RunBench(options, deviceRoot, program, interrupted, [&progress](const std::string& where) {
    if (where.empty()) progress.Clear();
    else progress.Show(where);
  }, watcher);
  // Interrupted, or stuck inside a test: main ends the process at once (frontend/core/process_end.h).
  if (outcome.status == BenchStatus::Cancelled || interrupted.Cancelled()) return 128 + interrupted.Reason();
  if (outcome.status != BenchStatus::Ok) {
    progress.Clear();
    std::fprintf(stderr, "quorvane: %s\n", outcome.error.c_str());
    return 1;
  }
  const BenchReport& report = outcome.report;
  WarnDeviceFileProblems();

  // The table first, then the files: a table that cannot be written (a full device, a closed
  // standard output, a pipe whose reader is gone) costs none of the files, and is reported after them.
  // Standard output holds one document: with the JSON or CSV there (by any name), the table moves.
  const bool tableOnStdout = !frontend::WritesStandardOutput(options.json) && !frontend::WritesStandardOutput(options.csv);
  std::string table = TableText(report);
  if (!options.baseline.empty())
    table += BaselineText(report, baseline, BaselineName(options), options.noisePercent) + BaselineNote(report, baseline);
  if (!tableOnStdout) std::fwrite(table.data(), 1, table.size(), stderr);
  const std::string tableLost = tableOnStdout ? frontend::WriteStandardOutput(table) : "";
  // After the table, why its numbers may not be trusted: on stderr, where such lines go.
  const std::string warnings = WarningsText(report);
  std::fwrite(warnings.data(), 1, warnings.size(), stderr);
  std::fflush(stderr);

  int status = 0;
  auto fail = [&](const std::string& error) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    status = 1;
  };
  std::string error;
  if (!options.json.empty() && !Emit(options.json, JsonText(report), &error)) fail(error);
  if (!options.csv.empty() && !Emit(options.csv, CsvText(report), &error)) fail(error);
  if (!options.screenshot.empty() && !frontend::WritePng(options.screenshot, outcome.screenshot, &error)) fail(error);
  if (!tableLost.empty()) fail("the results table: " + tableLost);
  if (interrupted.Cancelled()) return 128 + interrupted.Reason();
  if (status == 0 && options.failOnSlower && BaselineSlower(report, baseline, options.noisePercent)) return kExitSlower;
  return status;
}

}  // namespace batch
