// How the results table words a run and a score, for the text table (results_output.h) and the web
// page's table alike: its title's runs ("3 runs after 1 warm-up"), its two column headings, and a
// score's precise cell ("149.50 fps ± 47.3 %  [99.50 … 199.50]").
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace batch {

// One score's line of the table, in pieces so that a table can align them: the text as the summary
// screen words it, then the precise score (the median over the runs) with its unit, and with several
// runs the coefficient of variation (in %) and the range. Empty where there is nothing to show.
struct TableRow {
  std::string text;
  std::string value, unit, cv, min, max;
};

// "1 run", "3 runs after 1 warm-up"
std::string RunsPhrase(int runs, int warmup);

// The headings of the text column and of the precise column, for a run of `runs` runs.
std::array<std::string, 2> TableHeadings(int runs);

// The widths a table aligns the precise cell's numbers to (right-aligned); zero: as they are.
struct CellWidths {
  size_t value = 0, cv = 0, min = 0, max = 0;
};

// "value unit", with several runs " ± cv %  [min … max]" after it; "" when the score has no value.
std::string PreciseCell(const TableRow& row, const CellWidths& widths = {});

}  // namespace batch
