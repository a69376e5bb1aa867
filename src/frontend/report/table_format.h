// How the results table words a run and a score, for the text table (table_report.cpp) and the web
// page's table alike: its title's runs ("3 runs after 1 warm-up"), its column headings (which name the
// clock each column shows), and a score's precise cell: "1546.6 fps [1310.6, 1617.9] 1 outlier" with
// kIntervalRuns runs or more, "149.50 fps ± 47.3 %  [99.50 … 199.50]" with fewer but several.
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace batch {

// From this many runs a precise score shows the 95 % interval of its median instead of CV and range.
inline constexpr int kIntervalRuns = 5;

// One score's line of the table, in pieces so that a table can align them: the text as the summary
// screen words it, then the precise score (the median over the runs) with its unit; with kIntervalRuns
// runs or more the interval of the median (low, high) and the count of outliers ("2 outliers", "" with
// none); with fewer but several runs the coefficient of variation (in %) and the range; and the
// CPU-time score's median with its unit, where the report has CPU times. Empty where there is nothing
// to show.
struct TableRow {
  std::string text;
  std::string value, unit, cv, min, max;
  std::string low, high, outliers;
  std::string cpu;
};

// "1 run", "3 runs after 1 warm-up"
std::string RunsPhrase(int runs, int warmup);

// The headings of the text column, the precise column and the CPU-time column, for a run of `runs`
// runs on the named clock ("real" or "virtual").
std::array<std::string, 3> TableHeadings(int runs, const std::string& clock);

// The widths a table aligns the precise cell's numbers to (right-aligned); zero: as they are.
struct CellWidths {
  size_t value = 0, cv = 0, min = 0, max = 0, low = 0, high = 0;
};

// The precise cell (see above); "" when the score has no value.
std::string PreciseCell(const TableRow& row, const CellWidths& widths = {});

}  // namespace batch
