// The results table's words and precise cells (see table_format.h).
#include "frontend/report/table_format.h"

#include "frontend/report/number_format.h"

namespace batch {

// Turns run counts and ready-made number texts into the title's phrase, the headings and the
// precise cells; no score is computed or rounded here. TableHeadings picks its form from the run
// count, PreciseCell from which strings of the row are filled, so the code that fills the rows has
// to apply the same kIntervalRuns threshold.
std::string RunsPhrase(int runs, int warmup) {
  std::string text = std::to_string(runs) + (runs == 1 ? " run" : " runs");
  if (warmup > 0) text += " after " + std::to_string(warmup) + " warm-up" + (warmup == 1 ? "" : "s");
  return text;
}

std::array<std::string, 3> TableHeadings(int runs, const std::string& clock) {
  const bool several = runs > 1;
  const std::string precise = clock == "virtual" ? "Precise (virtual clock)" : "Precise (wall clock)";
  return {several ? "Score (summary screen, last run)" : "Score (summary screen)",
          runs >= kIntervalRuns ? precise + ": median [95 % interval]"
          : several             ? precise + ": median ± CV  [min … max]"
                                : precise,
          several ? "CPU time: median" : "CPU time"};
}

std::string PreciseCell(const TableRow& row, const CellWidths& w) {
  if (row.value.empty()) return "";
  std::string cell = PadLeft(row.value, w.value) + " " + row.unit;
  // A filled low selects the interval form and cv counts just without it; a row with neither, as
  // after a single run, ends at the unit.
  if (!row.low.empty()) {
    cell += " [" + PadLeft(row.low, w.low) + ", " + PadLeft(row.high, w.high) + "]";
    if (!row.outliers.empty()) cell += " " + row.outliers;
  } else if (!row.cv.empty()) {
    cell += " ± " + PadLeft(row.cv, w.cv) + " %  [" + PadLeft(row.min, w.min) + " … " + PadLeft(row.max, w.max) + "]";
  }
  return cell;
}

}  // namespace batch
