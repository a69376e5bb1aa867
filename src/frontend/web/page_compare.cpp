// The page's comparison of two bench runs: `quorvane compare`'s reading and statistics over two
// `--json` documents (report/results_file.h, report/compare_report.h), as JSON for the page.
#include "frontend/web/page_compare.h"

#include <nlohmann/json.hpp>

#include "bench/scores.h"
#include "frontend/report/compare_report.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_file.h"

namespace webpage {

// Reads two result documents, compares them once and turns the comparison into one JSON text. The
// base is read first, and the first document that fails ends the call with its side and reason, so
// when both are bad only the base is reported. Otherwise each score gives one row, followed by the
// facts in which the runs differ. Nothing is kept between calls.
std::string ComparePage(const std::string& base, const std::string& other, double noisePercent) {
  using Json = nlohmann::json;
  batch::ResultsFile files[2];
  const char* names[2] = {"the earlier run", "this run"};
  const char* documents[2] = {"base", "other"};
  const std::string* texts[2] = {&base, &other};
  for (int i = 0; i < 2; ++i) {
    std::string error;
    if (!batch::ReadResultsText(*texts[i], names[i], &files[i], &error)) {
      // The page names the document itself (a file's name): the line without ours.
      const std::string prefix = std::string(names[i]) + ": ";
      // Position 0 makes rfind match at the start only: "this run: bad schema" becomes "bad
      // schema", and a line without the prefix stays whole.
      if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
      return Json{{"ok", false}, {"document", documents[i]}, {"error", error}}.dump();
    }
  }
  const batch::FileComparison comparison = batch::CompareFiles(files[0], files[1], noisePercent);
  Json rows = Json::array();
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    // Rows follow the display order while the scores are stored by slot, so the row number must
    // not index them directly.
    const batch::ScoreComparison& s = comparison.scores[score.slot];
    Json line = {{"key", score.key},        {"label", std::string(ScoreLabel(score))}, {"unit", score.unit},
                 {"base_runs", s.runsA},    {"other_runs", s.runsB},
                 {"verdict", batch::VerdictWords(s, names[0], names[1])}};
    const results::RatioInterval& ratio = s.comparison.ratio;
    // Without a usable ratio these keys are left out, not set to null, so a reader has to test for
    // them.
    if (s.runsA > 0 && s.runsB > 0 && ratio.usable) {
      line["base_median"] = s.medianA;
      line["other_median"] = s.medianB;
      line["ratio"] = ratio.ratio;
      line["low"] = ratio.low;
      line["high"] = ratio.high;
      line["reached"] = ratio.reached;
      line["text"] = batch::RatioText(s.medianB, s.medianA, 2);
    }
    rows.push_back(line);
  }
  Json differences = Json::array();
  for (const batch::FactDifference& d : comparison.differences) differences.push_back(d.label + ": " + d.a + " / " + d.b);
  // Bytes that are not valid UTF-8, which the documents' own text could bring in, are replaced
  // here; dump() would throw on them by default.
  return Json{{"ok", true},
              {"basis", comparison.precise ? "precise" : "tick"},
              {"rows", rows},
              {"differences", differences}}
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace webpage
