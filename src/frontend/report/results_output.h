// What a bench run reports, as one record (BenchReport), and the shapes it takes: each reporter is a
// plain function of the record, in a file of its own: the table (table_report.cpp), JSON
// (json_report.cpp), CSV (csv_report.cpp) and the comparison with an earlier JSON file
// (baseline_report.cpp); every number they show is formatted by number_format.h. Every score is named
// by the score table (bench/scores.h): JSON lists them in ResultTable's order, the table and CSV in the
// summary screen's.
//
// Two numbers per score and run: the tick-based value (the number its text shows, a lower bound when
// the stretch took under one tick) and the precise value (the same formula over the monotonic time).
// Statistics are those of hyperfine: mean, stddev (sample, n - 1), median, min, max; the table adds
// the coefficient of variation (stddev / mean) of the precise values.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bench/results.h"
#include "bench/scores.h"
#include "frontend/report/table_format.h"
#include "frontend/results/host_context.h"
#include "frontend/results/warnings.h"
#include "handheld/files.h"

namespace batch {

// One timed stretch of a test: its ticks, the monotonic clock's duration of the same stretch, and the
// handheld thread's CPU time over it.
struct Stretch {
  uint32_t tickMs = 0;
  double preciseMs = 0;
  std::optional<double> cpuMs;   // the handheld thread's CPU time over the stretch; none where not available
};

// What --runs auto did (core/auto_runs.h): its target and time limit, the time it took, why it stopped
// ("target", "max_time" or "runs_cap") and which scores' keys reached the target and which missed it.
struct AutoRunsReport {
  double targetPct = 0;
  int maxTimeS = 0;
  double elapsedS = 0;
  std::string stopped;
  std::vector<std::string> reached, missed;
};

struct BenchReport {
  std::string version;
  std::string device;          // profile name
  int32_t xPitch = 0, yPitch = 0;
  uint32_t formatFlags = 0;
  std::string clock;           // "real" or "virtual"
  int runs = 0, warmup = 0;     // with --runs auto: the measured runs it made
  std::optional<AutoRunsReport> autoRuns;  // with --runs auto
  std::vector<std::string> tests;
  std::array<std::string, kResultSlots> texts;           // slot texts after the last run, by slot
  std::array<std::vector<double>, kResultSlots> values;  // each measured run's tick-based value, by slot
  std::array<std::vector<double>, kResultSlots> precise; // ... and its precise value
  std::array<std::vector<double>, kResultSlots> cpu;   // each measured run's CPU-time precise value, by slot (empty: not available or not given)
  // Per test id: per measured run, its timed stretches in the order they were timed.
  std::map<std::string, std::vector<std::vector<Stretch>>> timings;
  // Per test id: per measured run, every frame's present time in ms since the test's command was delivered.
  std::map<std::string, std::vector<std::vector<double>>> frameTimes;
  std::vector<std::string> missingFiles;                  // device files the run created empty
  std::vector<handheld::DeviceFileProblem> fileProblems;  // every device file it needed and found unusable
  // Frame dumps (--dump-frames): frames written, and how often and how long the handheld waited for
  // the writer because every slot of its queue was taken.
  bool dumped = false;
  uint64_t dumpFrames = 0, dumpWaits = 0;
  double dumpWaitMs = 0;
  // Frame hashes (--frame-hashes): per test id, every frame's hash in drawing order (frame_hash.h).
  bool hashed = false;
  std::map<std::string, std::vector<uint64_t>> frameHashes;
  // The machine and build that ran it, with the run's load and busy processes (results/host_context.h).
  results::HostContext context;
};

// The "result may be unstable" warnings of the report's scores and context (results/warnings.h); none
// on the virtual clock, whose times say nothing of the machine (warnings_report.cpp).
std::vector<results::Warning> ReportWarnings(const BenchReport& report);
// The same, as printed after the table: "quorvane: warning: ...", one line each.
std::string WarningsText(const BenchReport& report);

// The kind and version of the results document, its first key ("schema"). Files without it were
// written before it existed (camelCase keys, no context); they still read.
inline constexpr const char* kResultsKind = "quorvane-results/";
inline constexpr const char* kResultsSchema = "quorvane-results/2";

// "Integer test: 123.45 fps", cut to the summary's 104-byte line as the screen would cut it.
std::string SummaryLine(const ScoreSlotInfo& score, const std::string& slotText);

// The table (table_report.cpp); its row and cell are shared with the page (table_format.h).
// The seven rows in the summary screen's order.
std::array<TableRow, kResultSlots> TableRows(const BenchReport& report);
// The table: "Results on DEVICE (N runs ...)", a heading that names the clock of each column, and the
// seven rows; the summary's texts first, exactly. With --runs auto, a last line says what it did
// (AutoRunsText).
std::string TableText(const BenchReport& report);
// "Runs: auto, stopped after 12 runs in 41.2 s (the 60 s limit); within ±1 % of the median: display,
// integer; missed: flicker, 3d" with --runs auto; "" otherwise.
std::string AutoRunsText(const BenchReport& report);

// JSON (json_report.cpp).
nlohmann::ordered_json JsonDocument(const BenchReport& report);
std::string JsonText(const BenchReport& report);

// CSV (csv_report.cpp).
std::string CsvText(const BenchReport& report);

// The baseline (baseline_report.cpp). Reads a results file for --baseline: this version's, or one
// written before (no "schema", camelCase keys). False, with one line in *error, when `text` is not a
// JSON object, names another kind or a newer version in "schema", or holds no results (no score with a
// median, as in "{}").
bool ParseBaseline(const std::string& text, nlohmann::json* baseline, std::string* error);
// "Compared with NAME (device), …:" and one line per score: this run's median over the baseline's
// (any finite value shows as it is: past 1e15, or too small for its decimals, in scientific notation).
// Precise medians when the baseline has them; with a file written before precise scores existed, the
// tick-based medians, and one line that says so. NAME is shown as given; the device's name, read from
// the file, is escaped and cut (frontend/echo.h), so that no text of the file's can cut or garble it.
// Where the baseline holds its runs (not medians alone) and both sides have enough of them, a line
// ends with the ratio's 95 % interval and the verdict of `quorvane compare` (compare_report.h).
std::string BaselineText(const BenchReport& report, const nlohmann::json& baseline, const std::string& name,
                         double noisePercent = 2.0);
// One line when some score has runs on both sides but too few for a verdict; "" otherwise.
std::string BaselineNote(const BenchReport& report, const nlohmann::json& baseline);
// Whether some score is significantly slower than the baseline beyond the noise (--fail-on-slower).
bool BaselineSlower(const BenchReport& report, const nlohmann::json& baseline, double noisePercent);

}  // namespace batch
