// The results as JSON (`--json`; the web page's bench writes the same document).
#include <nlohmann/json.hpp>

#include "frontend/core/stats.h"
#include "frontend/frame_hash.h"
#include "frontend/report/results_output.h"

namespace batch {
namespace {

using OrderedJson = nlohmann::ordered_json;

std::string FormatName(uint32_t flags) {
  const std::string name = handheld::PixelFormatName(flags);
  return name.empty() ? "unknown" : name;
}

// Mean, stddev, median, min and max of `values`, null where there is nothing to compute from.
void AddStats(OrderedJson& out, const std::vector<double>& values) {
  const Stats stats = Summarize(values);
  const bool any = stats.count > 0;
  auto number = [](double v, bool present) { return present ? OrderedJson(v) : OrderedJson(nullptr); };
  out["values"] = values;
  out["mean"] = number(stats.mean, any);
  out["stddev"] = number(stats.stddev, stats.hasStddev);
  out["median"] = number(stats.median, any);
  out["min"] = number(stats.min, any);
  out["max"] = number(stats.max, any);
}

}  // namespace

OrderedJson JsonDocument(const BenchReport& report) {
  OrderedJson doc;
  doc["version"] = report.version;
  doc["device"] = {{"name", report.device},
                   {"xPitch", report.xPitch},
                   {"yPitch", report.yPitch},
                   {"format", FormatName(report.formatFlags)}};
  doc["clock"] = report.clock;
  doc["runs"] = report.runs;
  doc["warmup"] = report.warmup;
  doc["tests"] = report.tests;

  OrderedJson& results = doc["results"] = OrderedJson::object();
  for (const ScoreSlotInfo& score : kScoreSlots) results[score.key] = report.texts[score.slot];

  OrderedJson& scores = doc["scores"] = OrderedJson::object();
  for (const ScoreSlotInfo& score : kScoreSlots) {
    OrderedJson& entry = scores[score.key];
    entry["line"] = SummaryLine(score, report.texts[score.slot]);
    entry["unit"] = score.unit;
    AddStats(entry, report.values[score.slot]);
    AddStats(entry["precise"], report.precise[score.slot]);
  }

  OrderedJson& timings = doc["timings"] = OrderedJson::object();
  for (const std::string& test : report.tests) {
    auto found = report.timings.find(test);
    if (found == report.timings.end()) continue;
    OrderedJson& runs = timings[test] = OrderedJson::array();
    for (const std::vector<Stretch>& stretches : found->second) {
      OrderedJson run = OrderedJson::array();
      for (const Stretch& s : stretches) run.push_back({{"tick_ms", s.tickMs}, {"precise_ms", s.preciseMs}});
      runs.push_back(std::move(run));
    }
  }
  if (report.dumped)
    doc["frameDumps"] = {{"frames", report.dumpFrames}, {"waits", report.dumpWaits}, {"waitMs", report.dumpWaitMs}};
  if (report.hashed) {
    OrderedJson& hashes = doc["frameHashes"] = OrderedJson::object();
    for (const std::string& test : report.tests) {
      OrderedJson& list = hashes[test] = OrderedJson::array();
      if (auto found = report.frameHashes.find(test); found != report.frameHashes.end())
        for (const uint64_t hash : found->second) list.push_back(frontend::FrameHashText(hash));
    }
  }
  doc["missing_files"] = report.missingFiles;
  OrderedJson& problems = doc["device_file_problems"] = OrderedJson::array();
  for (const handheld::DeviceFileProblem& problem : report.fileProblems)
    problems.push_back({{"path", problem.path}, {"problem", problem.why}});
  return doc;
}

std::string JsonText(const BenchReport& report) {
  // Texts that are not UTF-8 (a device path, say) are written with replacement characters rather than
  // refused.
  return JsonDocument(report).dump(2, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

}  // namespace batch
