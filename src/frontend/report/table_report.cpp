// The results table: each score's line as the summary screen words it, then its precise score.
#include <algorithm>

#include "frontend/core/stats.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_output.h"
#include "platform/services.h"

namespace batch {
namespace {

std::string RunsPhrase(const BenchReport& report) {
  std::string text = std::to_string(report.runs) + (report.runs == 1 ? " run" : " runs");
  if (report.warmup > 0) text += " after " + std::to_string(report.warmup) + " warm-up" + (report.warmup == 1 ? "" : "s");
  return text;
}

TableRow MakeRow(const BenchReport& report, const ScoreSlotInfo& score) {
  TableRow row;
  row.text = SummaryLine(score, report.texts[score.slot]);
  const Stats stats = Summarize(report.precise[score.slot]);
  if (stats.count == 0) return row;
  const int decimals = DecimalsFor(stats.median);
  row.value = ScoreText(stats.median, decimals);
  row.unit = score.unit;
  if (report.runs > 1 && stats.hasStddev) {
    row.cv = Fixed(stats.cv * 100, 1);
    row.min = ScoreText(stats.min, decimals);
    row.max = ScoreText(stats.max, decimals);
  }
  return row;
}

}  // namespace

std::string SummaryLine(const ScoreSlotInfo& score, const std::string& slotText) {
  char line[kTextSlotSize];
  FormatText(line, score.line, slotText.c_str());
  return line;
}

std::array<TableRow, kResultSlots> TableRows(const BenchReport& report) {
  std::array<TableRow, kResultSlots> rows;
  for (int i = 0; i < kResultSlots; ++i) rows[i] = MakeRow(report, ScoreOnRow(i));
  return rows;
}

std::string TableText(const BenchReport& report) {
  const bool several = report.runs > 1;
  const std::string textHeading = several ? "Score (summary screen, last run)" : "Score (summary screen)";
  const std::string preciseHeading = several ? "Precise: median ± CV  [min … max]" : "Precise";
  const std::array<TableRow, kResultSlots> rows = TableRows(report);
  size_t textWidth = textHeading.size(), valueWidth = 0, cvWidth = 0, minWidth = 0, maxWidth = 0;
  for (int i = 0; i < kResultSlots; ++i) {
    textWidth = std::max(textWidth, rows[i].text.size());
    valueWidth = std::max(valueWidth, rows[i].value.size());
    cvWidth = std::max(cvWidth, rows[i].cv.size());
    minWidth = std::max(minWidth, rows[i].min.size());
    maxWidth = std::max(maxWidth, rows[i].max.size());
  }
  std::string out = "Results on " + report.device + " (" + RunsPhrase(report) + ")\n";
  out += PadRight(textHeading, textWidth + 2) + preciseHeading + "\n";
  for (const TableRow& row : rows) {
    std::string line = row.text;
    if (!row.value.empty()) line = PadRight(line, textWidth + 2) + PadLeft(row.value, valueWidth) + " " + row.unit;
    if (!row.cv.empty()) {
      line += " ± " + PadLeft(row.cv, cvWidth) + " %  [" + PadLeft(row.min, minWidth) + " … " +
              PadLeft(row.max, maxWidth) + "]";
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace batch
