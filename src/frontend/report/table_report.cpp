// The results table: each score's line as the summary screen words it, then its precise score, and
// its CPU-time score where there is one. The heading names the clock of each column.
#include <algorithm>

#include "frontend/core/bench_options.h"
#include "frontend/core/stats.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_output.h"
#include "frontend/results/statistics.h"
#include "platform/services.h"

namespace batch {
namespace {

// Builds the plain-text results table from a BenchReport. TableRows makes one row per result slot
// through MakeRow; TableText goes over the rows first for the widest piece of each column and then
// to write the aligned lines, and adds notes on the interval and on automatic runs below. MakeRow
// and TableText both ask IntervalForm, so the interval cells and the note under the table depend
// on the same run count.
bool IntervalForm(const BenchReport& report) { return report.runs >= kIntervalRuns; }

// One score with CPU samples is enough to give the whole table its CPU-time column.
bool AnyCpu(const BenchReport& report) {
  return std::any_of(report.cpu.begin(), report.cpu.end(), [](const std::vector<double>& v) { return !v.empty(); });
}

TableRow MakeRow(const BenchReport& report, const ScoreSlotInfo& score) {
  TableRow row;
  row.text = SummaryLine(score, report.texts[score.slot]);
  const std::vector<double>& precise = report.precise[score.slot];
  const Stats stats = Summarize(precise);
  // Without precise samples a row keeps just its summary text: Summarize has no median to word,
  // and the CPU time further down is not reached either.
  if (stats.count == 0) return row;
  // The median's decimals are used for the interval and the range too, so the numbers within one
  // cell are rounded alike.
  const int decimals = DecimalsFor(stats.median);
  row.value = ScoreText(stats.median, decimals);
  row.unit = score.unit;
  // The score's own sample count matters besides the report's runs: with 5 runs but 3 samples of
  // this score, the branch below shows CV and range instead.
  if (IntervalForm(report) && stats.count >= kIntervalRuns) {
    const results::MedianInterval interval = results::MedianConfidence(precise);
    row.low = ScoreText(interval.low, decimals);
    row.high = ScoreText(interval.high, decimals);
    const size_t outliers = results::TukeyOutliers(precise).values.size();
    if (outliers > 0) row.outliers = std::to_string(outliers) + (outliers == 1 ? " outlier" : " outliers");
  } else if (report.runs > 1 && stats.hasStddev) {
    // The coefficient is a fraction here: 0.473 becomes "47.3", and PreciseCell adds the percent
    // sign.
    row.cv = Fixed(stats.cv * 100, 1);
    row.min = ScoreText(stats.min, decimals);
    row.max = ScoreText(stats.max, decimals);
  }
  const Stats cpu = Summarize(report.cpu[score.slot]);
  if (cpu.count > 0) row.cpu = ScoreText(cpu.median, DecimalsFor(cpu.median)) + " " + score.unit;
  return row;
}

// Columns as the terminal shows them: "±" and "…" are one each.
size_t Columns(const std::string& text) {
  // UTF-8 continuation bytes have the bits 10xxxxxx; leaving them out counts one per character.
  // "±" is the two bytes C2 B1, of which B1 is skipped.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string AutoRunsText(const BenchReport& report) {
  if (!report.autoRuns) return "";
  const AutoRunsReport& automatic = *report.autoRuns;
  const int runs = report.runs;
  // A stop reason other than "target" and "max_time" is worded as the limit on the number of runs.
  const std::string why = automatic.stopped == "target"     ? "every score within the target"
                          : automatic.stopped == "max_time" ? "the " + std::to_string(automatic.maxTimeS) + " s limit"
                                                            : "the most runs a bench takes";
  std::string line = "Runs: auto, stopped after " + std::to_string(runs) + (runs == 1 ? " run" : " runs") + " in " +
                     Fixed(automatic.elapsedS, 1) + " s (" + why + "); within ±" +
                     frontend::DecimalText(automatic.targetPct) + " % of the median: ";
  line += automatic.reached.empty() ? "none" : frontend::Joined(automatic.reached, ", ");
  if (!automatic.missed.empty()) line += "; missed: " + frontend::Joined(automatic.missed, ", ");
  return line;
}

std::string SummaryLine(const ScoreSlotInfo& score, const std::string& slotText) {
  char line[kTextSlotSize];
  FormatText(line, score.line, slotText.c_str());
  return line;
}

std::array<TableRow, kResultSlots> TableRows(const BenchReport& report) {
  std::array<TableRow, kResultSlots> rows;
  // ScoreOnRow gives the score shown at position i; MakeRow then indexes the report by score.slot,
  // so display order and slot order may differ.
  for (int i = 0; i < kResultSlots; ++i) rows[i] = MakeRow(report, ScoreOnRow(i));
  return rows;
}

std::string TableText(const BenchReport& report) {
  const std::array<std::string, 3> headings = TableHeadings(report.runs, report.clock);
  const bool cpu = AnyCpu(report);
  const std::array<TableRow, kResultSlots> rows = TableRows(report);
  // Starting from the headings keeps a column at least as wide as its title.
  size_t textWidth = headings[0].size(), preciseWidth = Columns(headings[1]), cpuWidth = headings[2].size();
  CellWidths w;
  for (const TableRow& row : rows) {
    textWidth = std::max(textWidth, row.text.size());
    w.value = std::max(w.value, row.value.size());
    w.cv = std::max(w.cv, row.cv.size());
    w.min = std::max(w.min, row.min.size());
    w.max = std::max(w.max, row.max.size());
    w.low = std::max(w.low, row.low.size());
    w.high = std::max(w.high, row.high.size());
    cpuWidth = std::max(cpuWidth, row.cpu.size());
  }
  // This needs a pass of its own: padding to the final widths in w lengthens the cells, so their
  // columns can be measured only after the loop above has seen the last row.
  for (const TableRow& row : rows) preciseWidth = std::max(preciseWidth, Columns(PreciseCell(row, w)));
  // The CPU-time column, right-aligned under its heading, after the widest precise cell.
  auto padTo = [](std::string text, size_t columns) {
    // Counts columns instead of bytes, since the text by now includes the precise part with its
    // "±" and "…".
    const size_t have = Columns(text);
    return have < columns ? text + std::string(columns - have, ' ') : text;
  };

  std::string out = "Results on " + report.device + " (" + RunsPhrase(report.runs, report.warmup) + ")\n";
  std::string heading = PadRight(headings[0], textWidth + 2) + headings[1];
  if (cpu) heading = padTo(heading, textWidth + 2 + preciseWidth + 2) + headings[2];
  out += heading + "\n";
  for (const TableRow& row : rows) {
    std::string line = row.text;
    // Padding is added just before a further cell, so a row of summary text alone gets no trailing
    // spaces.
    if (!row.value.empty()) line = PadRight(line, textWidth + 2) + PreciseCell(row, w);
    if (!row.cpu.empty()) line = padTo(line, textWidth + 2 + preciseWidth + 2) + PadLeft(row.cpu, cpuWidth);
    out += line + "\n";
  }
  // Below 6 runs no interval reaches 95 %: the heading would overstate it.
  if (IntervalForm(report)) {
    for (const ScoreSlotInfo& score : kScoreSlots) {
      const results::MedianInterval interval = results::MedianConfidence(report.precise[score.slot]);
      // Skips scores with too few samples for an interval cell and those whose interval does reach
      // its level.
      if (interval.count < static_cast<size_t>(kIntervalRuns) || interval.reached) continue;
      out += "With " + std::to_string(interval.count) + " runs an interval is the range: it holds the median with " +
             Fixed(interval.coverage * 100, 1) + " % probability (6 runs: 95 %).\n";
      // The first score that needs the note stands for the others; going on would repeat the
      // sentence per score.
      break;
    }
  }
  if (report.autoRuns) out += AutoRunsText(report) + "\n";
  return out;
}

}  // namespace batch
