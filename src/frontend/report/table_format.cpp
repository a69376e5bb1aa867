// The results table's words and precise cells (see table_format.h).
#include "frontend/report/table_format.h"

namespace batch {
namespace {

std::string PadLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string RunsPhrase(int runs, int warmup) {
  std::string text = std::to_string(runs) + (runs == 1 ? " run" : " runs");
  if (warmup > 0) text += " after " + std::to_string(warmup) + " warm-up" + (warmup == 1 ? "" : "s");
  return text;
}

std::array<std::string, 2> TableHeadings(int runs) {
  if (runs > 1) return {"Score (summary screen, last run)", "Precise: median ± CV  [min … max]"};
  return {"Score (summary screen)", "Precise"};
}

std::string PreciseCell(const TableRow& row, const CellWidths& widths) {
  if (row.value.empty()) return "";
  std::string cell = PadLeft(row.value, widths.value) + " " + row.unit;
  if (!row.cv.empty()) {
    cell += " ± " + PadLeft(row.cv, widths.cv) + " %  [" + PadLeft(row.min, widths.min) + " … " +
            PadLeft(row.max, widths.max) + "]";
  }
  return cell;
}

}  // namespace batch
