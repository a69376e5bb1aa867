// The results as CSV (`--csv`): one row per score in the summary screen's order. Columns only ever
// join at the end, so that a reader by position keeps working.
#include "frontend/core/stats.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_output.h"
#include "frontend/results/statistics.h"

namespace batch {
namespace {

// Only a comma, a quote or a line break forces quoting, and a quote inside is doubled: the text 5"
// disk becomes "5"" disk".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string CsvText(const BenchReport& report) {
  std::string out = "device,score,line,text,count,mean,stddev,median,min,max,unit,precise";
  for (int run = 1; run <= report.runs; ++run) out += ",run_" + std::to_string(run);
  // These columns were added after the run columns, so their position depends on the number of
  // runs: with 3 runs, precise_ci_low is column 16. The row code below must append its fields in
  // exactly this order.
  out += ",precise_ci_low,precise_ci_high,precise_ci_coverage,cpu_median\n";
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    const std::vector<double>& values = report.values[score.slot];
    const Stats stats = Summarize(values);
    const Stats precise = Summarize(report.precise[score.slot]);
    const bool any = stats.count > 0;
    // An absent value becomes an empty field and not 0, which would read as a measurement. The
    // standard deviation has its own flag because it can be absent where the mean is present.
    auto number = [](double v, bool present) { return present ? Number(v) : std::string(); };
    out += CsvField(report.device) + "," + score.key + "," + CsvField(SummaryLine(score, report.texts[score.slot])) +
           "," + CsvField(report.texts[score.slot]) + "," + std::to_string(stats.count) + "," +
           number(stats.mean, any) + "," + number(stats.stddev, stats.hasStddev) + "," + number(stats.median, any) +
           "," + number(stats.min, any) + "," + number(stats.max, any) + "," + score.unit + "," +
           number(precise.median, precise.count > 0);
    // A score with fewer values than the report has runs is filled up with empty fields: 3 values
    // in 5 runs give two of them. Without these the columns after the runs would shift left.
    for (int run = 0; run < report.runs; ++run)
      out += "," + (static_cast<size_t>(run) < values.size() ? Number(values[run]) : std::string());
    // The interval belongs to the precise values, while the mean, median and run columns come from
    // report.values.
    const results::MedianInterval interval = results::MedianConfidence(report.precise[score.slot]);
    const bool known = interval.count > 0;
    const Stats cpu = Summarize(report.cpu[score.slot]);
    out += "," + number(interval.low, known) + "," + number(interval.high, known) + "," +
           number(interval.coverage, known) + "," + number(cpu.median, cpu.count > 0) + "\n";
  }
  return out;
}

}  // namespace batch
