// The results as JSON (`--json`; the web page's bench writes the same document): the document
// "quorvane-results/2", whose every key docs/results.md describes.
#include <cmath>

#include <nlohmann/json.hpp>

#include "frontend/core/stats.h"
#include "frontend/frame_hash.h"
#include "frontend/report/results_output.h"
#include "frontend/results/context_json.h"
#include "frontend/results/frame_stats.h"
#include "frontend/results/statistics.h"

namespace batch {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Outliers are looked for from this many runs on: below it the quartiles are the runs themselves.
constexpr size_t kOutlierRuns = 4;

std::string FormatName(uint32_t flags) {
  const std::string name = handheld::PixelFormatName(flags);
  return name.empty() ? "unknown" : name;
}

OrderedJson NumberOrNull(double value, bool present) { return present ? OrderedJson(value) : OrderedJson(nullptr); }

// Mean, stddev, median, min and max of `values`, null where there is nothing to compute from.
void AddStats(OrderedJson& out, const std::vector<double>& values) {
  const Stats stats = Summarize(values);
  const bool any = stats.count > 0;
  out["values"] = values;
  out["mean"] = NumberOrNull(stats.mean, any);
  out["stddev"] = NumberOrNull(stats.stddev, stats.hasStddev);
  out["median"] = NumberOrNull(stats.median, any);
  out["min"] = NumberOrNull(stats.min, any);
  out["max"] = NumberOrNull(stats.max, any);
}

// A precise score's block: the statistics, the interval of the median and the outliers.
OrderedJson PreciseBlock(const std::vector<double>& values) {
  OrderedJson block;
  AddStats(block, values);
  const results::MedianInterval ci = results::MedianConfidence(values);
  block["ci"] = ci.count == 0 ? OrderedJson(nullptr)
                              : OrderedJson{{"low", ci.low},
                                            {"high", ci.high},
                                            {"level", results::kConfidence},
                                            {"coverage", ci.coverage},
                                            {"reached", ci.reached}};
  const results::Outliers outliers = results::TukeyOutliers(values);
  block["outliers"] = !outliers.usable || values.size() < kOutlierRuns
                          ? OrderedJson(nullptr)
                          : OrderedJson{{"count", outliers.values.size()},
                                        {"values", outliers.values},
                                        {"low_fence", outliers.lowFence},
                                        {"high_fence", outliers.highFence}};
  return block;
}

// Why a score has no CPU-time figure.
const char* CpuNote(const BenchReport& report, const ScoreSlotInfo& score) {
  if (score.slot == Slot3D) return "its frames wait on a 1 ms timer, so CPU time does not measure its rate";
  if (report.context.frontEnd == "web") return "not available in a browser";
  return "not measured";
}

// The name of the test that writes `score`.
const char* TestOf(const ScoreSlotInfo& score) {
  for (const BenchTest& test : kBenchTests)
    if (test.command == score.command) return test.name;
  return "";
}

// The context block: the host context (results/context_json.h) and the run's own facts.
OrderedJson ContextBlock(const BenchReport& report) {
  // Through text, with what is not UTF-8 (a process's name) replaced, as everywhere in the document.
  const OrderedJson host = OrderedJson::parse(
      results::ContextToJson(report.context).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  OrderedJson context;
  for (const char* key : {"front_end", "user_agent", "date_utc", "program", "host", "run"})
    if (host.contains(key)) context[key] = host[key];
  for (const auto& [key, value] : host.items())
    if (!context.contains(key)) context[key] = value;
  context["display_profile"] = report.device;
  context["clock"] = report.clock;
  return context;
}

// One run's frames of a test. The present times are written to the microsecond, which keeps a long
// run's file small; the statistics are of the times as measured.
OrderedJson FramesOfRun(int run, const std::vector<double>& presentMs) {
  const results::FramePacing pacing = results::PacingOf(presentMs);
  OrderedJson at = OrderedJson::array();
  for (const double ms : presentMs) at.push_back(std::round(ms * 1000) / 1000);
  return {{"run", run},
          {"count", pacing.frames},
          {"at_ms", std::move(at)},
          {"median_ms", NumberOrNull(pacing.medianMs, pacing.known)},
          {"p99_ms", NumberOrNull(pacing.p99Ms, pacing.known)},
          {"worst_ms", NumberOrNull(pacing.worstMs, pacing.known)},
          {"low_1pct_fps", NumberOrNull(pacing.low1PctFps, pacing.lowFpsKnown)}};
}

}  // namespace

OrderedJson JsonDocument(const BenchReport& report) {
  OrderedJson doc;
  doc["schema"] = kResultsSchema;
  doc["version"] = report.version;
  doc["context"] = ContextBlock(report);
  doc["device"] = {{"name", report.device},
                   {"x_pitch", report.xPitch},
                   {"y_pitch", report.yPitch},
                   {"format", FormatName(report.formatFlags)}};
  doc["clock"] = report.clock;
  doc["runs"] = report.runs;
  doc["warmup"] = report.warmup;
  if (const std::optional<AutoRunsReport>& automatic = report.autoRuns) {
    doc["auto"] = {{"target_pct", automatic->targetPct},     {"max_time_s", automatic->maxTimeS},
                   {"elapsed_s", automatic->elapsedS},       {"stopped", automatic->stopped},
                   {"reached", automatic->reached},          {"missed", automatic->missed}};
  }
  doc["tests"] = report.tests;

  OrderedJson& results = doc["results"] = OrderedJson::object();
  for (const ScoreSlotInfo& score : kScoreSlots) results[score.key] = report.texts[score.slot];

  OrderedJson& scores = doc["scores"] = OrderedJson::object();
  for (const ScoreSlotInfo& score : kScoreSlots) {
    OrderedJson& entry = scores[score.key];
    entry["line"] = SummaryLine(score, report.texts[score.slot]);
    entry["unit"] = score.unit;
    entry["test"] = TestOf(score);
    AddStats(entry, report.values[score.slot]);
    entry["precise"] = PreciseBlock(report.precise[score.slot]);
    const std::vector<double>& cpu = report.cpu[score.slot];
    entry["cpu"] = cpu.empty() ? OrderedJson(nullptr) : PreciseBlock(cpu);
    if (cpu.empty()) entry["cpu_note"] = CpuNote(report, score);
  }

  OrderedJson& timings = doc["timings"] = OrderedJson::object();
  for (const std::string& test : report.tests) {
    auto found = report.timings.find(test);
    if (found == report.timings.end()) continue;
    OrderedJson& runs = timings[test] = OrderedJson::array();
    for (const std::vector<Stretch>& stretches : found->second) {
      OrderedJson run = OrderedJson::array();
      for (const Stretch& s : stretches) {
        run.push_back({{"tick_ms", s.tickMs},
                       {"precise_ms", s.preciseMs},
                       {"cpu_ms", NumberOrNull(s.cpuMs.value_or(0), s.cpuMs.has_value())}});
      }
      runs.push_back(std::move(run));
    }
  }

  OrderedJson& frames = doc["frames"] = OrderedJson::object();
  for (const std::string& test : report.tests) {
    auto found = report.frameTimes.find(test);
    if (found == report.frameTimes.end()) continue;
    OrderedJson& runs = frames[test] = OrderedJson::array();
    for (size_t run = 0; run < found->second.size(); ++run)
      runs.push_back(FramesOfRun(static_cast<int>(run + 1), found->second[run]));
  }

  OrderedJson& warnings = doc["warnings"] = OrderedJson::array();
  for (const results::Warning& warning : ReportWarnings(report))
    warnings.push_back({{"scores", warning.scores}, {"cause", results::CauseKey(warning.cause)}, {"text", warning.line}});

  doc["missing_files"] = report.missingFiles;
  OrderedJson& problems = doc["device_file_problems"] = OrderedJson::array();
  for (const handheld::DeviceFileProblem& problem : report.fileProblems)
    problems.push_back({{"path", problem.path}, {"problem", problem.why}});
  if (report.dumped)
    doc["frame_dumps"] = {{"frames", report.dumpFrames}, {"waits", report.dumpWaits}, {"wait_ms", report.dumpWaitMs}};
  if (report.hashed) {
    OrderedJson& hashes = doc["frame_hashes"] = OrderedJson::object();
    for (const std::string& test : report.tests) {
      OrderedJson& list = hashes[test] = OrderedJson::array();
      if (auto found = report.frameHashes.find(test); found != report.frameHashes.end())
        for (const uint64_t hash : found->second) list.push_back(frontend::FrameHashText(hash));
    }
  }
  return doc;
}

std::string JsonText(const BenchReport& report) {
  // Texts that are not UTF-8 (a device path, say) are written with replacement characters rather than
  // refused.
  return JsonDocument(report).dump(2, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

}  // namespace batch
