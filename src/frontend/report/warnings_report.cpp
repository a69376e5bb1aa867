// "The result may be unstable": the report's warnings, for the JSON and for stderr after the table.
#include "frontend/report/results_output.h"

namespace batch {

std::vector<results::Warning> ReportWarnings(const BenchReport& report) {
  if (report.clock == "virtual") return {};
  std::vector<results::ScoreSamples> samples;
  for (const ScoreSlotInfo& score : kScoreSlots)
    samples.push_back({score.key, report.precise[score.slot], report.cpu[score.slot]});
  return results::UnstableResultWarnings(samples, report.context);
}

std::string WarningsText(const BenchReport& report) {
  std::string text;
  for (const results::Warning& warning : ReportWarnings(report)) text += "quorvane: warning: " + warning.line + "\n";
  return text;
}

}  // namespace batch
