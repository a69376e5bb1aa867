// The results table: each score's line as the summary screen words it, then its precise score, and
// its CPU-time score where there is one. The heading names the clock of each column.
#include <algorithm>

#include "frontend/core/stats.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_output.h"
#include "frontend/results/statistics.h"
#include "platform/services.h"

namespace batch {
namespace {

std::string RunsPhrase(const BenchReport& report) {
  std::string text = std::to_string(report.runs) + (report.runs == 1 ? " run" : " runs");
  if (report.warmup > 0) text += " after " + std::to_string(report.warmup) + " warm-up" + (report.warmup == 1 ? "" : "s");
  return text;
}

bool IntervalForm(const BenchReport& report) { return report.runs >= kIntervalRuns; }

bool AnyCpu(const BenchReport& report) {
  return std::any_of(report.cpu.begin(), report.cpu.end(), [](const std::vector<double>& v) { return !v.empty(); });
}

TableRow MakeRow(const BenchReport& report, const ScoreSlotInfo& score) {
  TableRow row;
  row.text = SummaryLine(score, report.texts[score.slot]);
  const std::vector<double>& precise = report.precise[score.slot];
  const Stats stats = Summarize(precise);
  if (stats.count == 0) return row;
  const int decimals = DecimalsFor(stats.median);
  row.value = ScoreText(stats.median, decimals);
  row.unit = score.unit;
  if (IntervalForm(report) && stats.count >= kIntervalRuns) {
    const results::MedianInterval interval = results::MedianConfidence(precise);
    row.low = ScoreText(interval.low, decimals);
    row.high = ScoreText(interval.high, decimals);
    const size_t outliers = results::TukeyOutliers(precise).values.size();
    if (outliers > 0) row.outliers = std::to_string(outliers) + (outliers == 1 ? " outlier" : " outliers");
  } else if (report.runs > 1 && stats.hasStddev) {
    row.cv = Fixed(stats.cv * 100, 1);
    row.min = ScoreText(stats.min, decimals);
    row.max = ScoreText(stats.max, decimals);
  }
  const Stats cpu = Summarize(report.cpu[score.slot]);
  if (cpu.count > 0) row.cpu = ScoreText(cpu.median, DecimalsFor(cpu.median)) + " " + score.unit;
  return row;
}

// Widths of the table's columns, so that every row's pieces line up.
struct Widths {
  size_t text = 0, value = 0, cv = 0, min = 0, max = 0, low = 0, high = 0, precise = 0;
};

// The precise score's cell, its pieces padded to `w` (unpadded with all widths 0).
std::string PreciseCellOf(const TableRow& row, const Widths& w) {
  if (row.value.empty()) return "";
  std::string cell = PadLeft(row.value, w.value) + " " + row.unit;
  if (!row.low.empty()) {
    cell += " [" + PadLeft(row.low, w.low) + ", " + PadLeft(row.high, w.high) + "]";
    if (!row.outliers.empty()) cell += " " + row.outliers;
  } else if (!row.cv.empty()) {
    cell += " ± " + PadLeft(row.cv, w.cv) + " %  [" + PadLeft(row.min, w.min) + " … " + PadLeft(row.max, w.max) + "]";
  }
  return cell;
}

// Columns as the terminal shows them: "±" and "…" are one each.
size_t Columns(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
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

std::string PreciseCell(const TableRow& row) { return PreciseCellOf(row, Widths{}); }

std::string TableText(const BenchReport& report) {
  const bool several = report.runs > 1;
  const std::string textHeading = several ? "Score (summary screen, last run)" : "Score (summary screen)";
  const std::string clock = report.clock == "virtual" ? "Precise (virtual clock)" : "Precise (wall clock)";
  const std::string preciseHeading = IntervalForm(report) ? clock + ": median [95 % interval]"
                                     : several            ? clock + ": median ± CV  [min … max]"
                                                          : clock;
  const bool cpu = AnyCpu(report);
  const std::array<TableRow, kResultSlots> rows = TableRows(report);
  Widths w;
  w.text = textHeading.size();
  for (const TableRow& row : rows) {
    w.text = std::max(w.text, row.text.size());
    w.value = std::max(w.value, row.value.size());
    w.cv = std::max(w.cv, row.cv.size());
    w.min = std::max(w.min, row.min.size());
    w.max = std::max(w.max, row.max.size());
    w.low = std::max(w.low, row.low.size());
    w.high = std::max(w.high, row.high.size());
  }
  w.precise = Columns(preciseHeading);
  for (const TableRow& row : rows) w.precise = std::max(w.precise, Columns(PreciseCellOf(row, w)));
  // The CPU-time column, right-aligned under its heading, after the widest precise cell.
  size_t cpuWidth = 0;
  for (const TableRow& row : rows) cpuWidth = std::max(cpuWidth, row.cpu.size());
  const std::string cpuHeading = several ? "CPU time: median" : "CPU time";
  auto padTo = [](std::string text, size_t columns) {
    const size_t have = Columns(text);
    return have < columns ? text + std::string(columns - have, ' ') : text;
  };

  std::string out = "Results on " + report.device + " (" + RunsPhrase(report) + ")\n";
  std::string heading = PadRight(textHeading, w.text + 2) + preciseHeading;
  if (cpu) heading = padTo(heading, w.text + 2 + w.precise + 2) + cpuHeading;
  out += heading + "\n";
  for (const TableRow& row : rows) {
    std::string line = row.text;
    if (!row.value.empty()) line = PadRight(line, w.text + 2) + PreciseCellOf(row, w);
    if (!row.cpu.empty())
      line = padTo(line, w.text + 2 + w.precise + 2) + PadLeft(row.cpu, std::max(cpuWidth, cpuHeading.size()));
    out += line + "\n";
  }
  // Below 6 runs no interval reaches 95 %: the heading would overstate it.
  if (IntervalForm(report)) {
    for (const ScoreSlotInfo& score : kScoreSlots) {
      const results::MedianInterval interval = results::MedianConfidence(report.precise[score.slot]);
      if (interval.count < static_cast<size_t>(kIntervalRuns) || interval.reached) continue;
      out += "With " + std::to_string(interval.count) + " runs an interval is the range: it holds the median with " +
             Fixed(interval.coverage * 100, 1) + " % probability (6 runs: 95 %).\n";
      break;
    }
  }
  return out;
}

}  // namespace batch
