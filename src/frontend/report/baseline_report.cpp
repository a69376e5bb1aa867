// The comparison with an earlier results file (`--baseline`), and the reading of that file.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "frontend/core/stats.h"
#include "frontend/echo.h"
#include "frontend/report/compare_report.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_output.h"

namespace batch {
namespace {

using Json = nlohmann::json;

// The member `key` of `object` when it is a number.
const Json* NumberAt(const Json* object, const char* key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto found = object->find(key);
  return found != object->end() && found->is_number() ? &*found : nullptr;
}

const Json* ObjectAt(const Json* object, const char* key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto found = object->find(key);
  return found != object->end() && found->is_object() ? &*found : nullptr;
}

// The median a baseline's `scores` hold for `score`, precise or tick-based; null when it has none.
const Json* BaselineMedian(const Json* scores, const ScoreSlotInfo& score, bool precise) {
  const Json* entry = ObjectAt(scores, score.key);
  return precise ? NumberAt(ObjectAt(entry, "precise"), "median") : NumberAt(entry, "median");
}

// Builds the document as Json::parse does, but hands a malformed text's error to the caller instead of
// throwing it: in the web build a C++ exception cannot be caught (emscripten's default), and a file
// the person opened must give its one line there too.
class DocumentReader : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit DocumentReader(Json* document) : json_sax_dom_parser(*document, false) {}
  template <class Exception>
  bool parse_error(size_t /*position*/, const std::string& /*token*/, const Exception& e) {
    what_ = e.what();
    return false;
  }
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

// This run's values of `score` against the baseline's runs, where the baseline holds them; a baseline
// of medians alone has no runs (runsA 0), and so no verdict.
ScoreComparison BaselineScore(const BenchReport& report, const Json& baseline, const ScoreSlotInfo& score,
                              double noisePercent) {
  // A baseline's scores are compared by their precise values when it has any, else (a file written
  // before they existed) by the tick-based ones.
  const bool precise = HasPreciseScores(baseline);
  const std::vector<double> before = RunValuesOf(baseline, score, precise ? "precise" : nullptr);
  const std::vector<double>& now = precise ? report.precise[score.slot] : report.values[score.slot];
  ScoreComparison out;
  out.runsA = before.size();
  out.runsB = now.size();
  if (before.empty() || now.empty()) return out;
  out.medianA = results::Median(before);
  out.medianB = results::Median(now);
  out.comparison = results::Compare(before, now, noisePercent);
  return out;
}

}  // namespace

bool BaselineSlower(const BenchReport& report, const Json& baseline, double noisePercent) {
  for (const ScoreSlotInfo& score : kScoreSlots)
    if (BaselineScore(report, baseline, score, noisePercent).comparison.verdict == results::Verdict::Slower) return true;
  return false;
}

std::string BaselineNote(const BenchReport& report, const Json& baseline) {
  size_t fewest = 0, fewestNow = 0;
  for (const ScoreSlotInfo& score : kScoreSlots) {
    const ScoreComparison s = BaselineScore(report, baseline, score, results::kDefaultNoisePercent);
    if (s.runsA == 0 || s.runsB == 0 || s.comparison.verdict != results::Verdict::NotEnoughRuns) continue;
    fewest = s.runsA;
    fewestNow = s.runsB;
  }
  if (fewest == 0) return "";
  return "  No verdicts: the baseline has " + std::to_string(fewest) + " runs and this run " +
         std::to_string(fewestNow) + "; the U test needs " + std::to_string(RunsForAVerdict()) + " on each side.\n";
}

bool ParseBaseline(const std::string& text, Json* baseline, std::string* error) {
  DocumentReader reader(baseline);
  if (!Json::sax_parse(text, &reader)) {
    // "[json.exception.parse_error.101] parse error at line 3, ..." without the library's tag, and cut
    // short: its "last read: '...'" can hold megabytes of the file. A number too large for a double
    // ("1e999") is the library's out_of_range, and just as much a malformed file.
    const std::string& what = reader.what();
    const size_t tag = what.find("] ");
    *error = frontend::EchoText(tag == std::string::npos ? what : what.substr(tag + 2), frontend::kEchoPathChars);
    return false;
  }
  if (!baseline->is_object()) {
    *error = "not a results object";
    return false;
  }
  // A document that names its kind must be ours, and of a version this program reads; one without
  // "schema" was written before it existed and reads as it is.
  if (const auto schema = baseline->find("schema"); schema != baseline->end()) {
    const std::string kind = kResultsKind;
    const std::string named = schema->is_string() ? schema->get<std::string>() : schema->dump();
    if (named.rfind(kind, 0) != 0) {
      *error = "not a Quorvane results file (its schema is " + frontend::EchoText(named) + ")";
      return false;
    }
    if (named != kResultsSchema) {
      *error = "written by a newer Quorvane (" + frontend::EchoText(named) + "); this one reads " + kResultsSchema +
               " and older files";
      return false;
    }
  }
  // A file with nothing to compare with ('{}', another program's JSON) would make a whole run for
  // nothing: it is refused before the run.
  const Json* scores = ObjectAt(baseline, "scores");
  const bool precise = HasPreciseScores(*baseline);
  for (const ScoreSlotInfo& score : kScoreSlots)
    if (BaselineMedian(scores, score, precise) != nullptr) return true;
  *error = "it holds no results (no score with a median)";
  return false;
}

std::string BaselineText(const BenchReport& report, const Json& baseline, const std::string& name, double noisePercent) {
  std::string out = "Compared with " + name;
  if (const Json* device = ObjectAt(&baseline, "device"))
    if (auto deviceName = device->find("name"); deviceName != device->end() && deviceName->is_string())
      out += " (" + frontend::EchoText(deviceName->get<std::string>()) + ")";
  const Json* scores = ObjectAt(&baseline, "scores");
  const bool precise = HasPreciseScores(baseline);
  out += precise ? ", precise medians:\n"
                 : ":\n  The baseline has no precise scores (an older file): comparing tick-based medians.\n";
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    const Json* before = BaselineMedian(scores, score, precise);
    const Stats now = Summarize(precise ? report.precise[score.slot] : report.values[score.slot]);
    out += "  " + std::string(ScoreLabel(score)) + ": ";
    if (now.count == 0) {
      out += "no score in this run\n";
      continue;
    }
    if (before == nullptr) {
      out += "no score in the baseline\n";
      continue;
    }
    const double then = before->get<double>();
    const int decimals = DecimalsFor(std::max(then, now.median));
    const std::string nowText = ScoreText(now.median, decimals) + " " + score.unit;
    if (!(then > 0)) {
      out += nowText + " (baseline " + ScoreText(then, decimals) + ")\n";
    } else {
      out += RatioText(now.median, then, 2) + " x baseline (" + ScoreText(then, decimals) + " -> " + nowText + ")";
      // The verdict where the baseline holds its runs and both sides have enough of them.
      const ScoreComparison s = BaselineScore(report, baseline, score, noisePercent);
      const results::Verdict verdict = s.comparison.verdict;
      if (s.runsA > 0 && verdict != results::Verdict::NotEnoughRuns)
        out += ": " + RatioWords(s) + " " + VerdictWords(s, "the baseline", "this run");
      out += "\n";
    }
  }
  return out;
}

}  // namespace batch
