// The page's comparison of two bench runs: the program's own statistics over two `--json` documents.
#include "frontend/web/page_compare.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "bench/scores.h"
#include "frontend/echo.h"
#include "frontend/report/number_format.h"
#include "frontend/report/results_output.h"
#include "frontend/results/statistics.h"

namespace webpage {
namespace {

using Json = nlohmann::json;

const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The values of `score` in a document: its precise ones, or its tick-based ones; false when the
// document has none or one that is not a number (a hand-edited file).
bool ScoreValues(const Json& document, const char* score, bool precise, std::vector<double>* values) {
  const Json* scores = Member(document, "scores");
  const Json* entry = scores == nullptr ? nullptr : Member(*scores, score);
  if (entry != nullptr && precise) entry = Member(*entry, "precise");
  const Json* list = entry == nullptr ? nullptr : Member(*entry, "values");
  if (list == nullptr || !list->is_array() || list->empty()) return false;
  values->clear();
  for (const Json& value : *list) {
    if (!value.is_number()) return false;
    values->push_back(value.get<double>());
  }
  return true;
}

bool HasPrecise(const Json& document) {
  const Json* scores = Member(document, "scores");
  if (scores == nullptr || !scores->is_object()) return false;
  for (const auto& entry : scores->items())
    if (Member(entry.value(), "precise") != nullptr) return true;
  return false;
}

// A fact of a document's context as text ("" when it has none): `context.key`, or `device.name`.
std::string Fact(const Json& document, const char* object, const char* key) {
  const Json* holder = Member(document, object);
  const Json* value = holder == nullptr ? nullptr : Member(*holder, key);
  if (value == nullptr || value->is_null()) return "";
  return frontend::EchoText(value->is_string() ? value->get<std::string>() : value->dump(), frontend::kEchoPathChars);
}

Json Differences(const Json& base, const Json& other) {
  struct Named {
    const char* what;
    const char* object;
    const char* key;
  };
  static constexpr Named kFacts[] = {
      {"display profile", "device", "name"},  {"front end", "context", "front_end"},
      {"browser", "context", "user_agent"},   {"CPU", "context", "cpu_model"},
      {"cores", "context", "logical_cpus"},   {"build type", "context", "build_type"},
      {"version", "context", "program"},      {"clock", "context", "clock"},
  };
  Json lines = Json::array();
  for (const Named& fact : kFacts) {
    const std::string a = Fact(base, fact.object, fact.key);
    const std::string b = Fact(other, fact.object, fact.key);
    if (a != b) lines.push_back(std::string(fact.what) + ": " + (a.empty() ? "?" : a) + " / " + (b.empty() ? "?" : b));
  }
  return lines;
}

}  // namespace

std::string ComparePage(const std::string& base, const std::string& other, double noisePercent) {
  Json documents[2];
  const char* names[2] = {"base", "other"};
  const std::string* texts[2] = {&base, &other};
  for (int i = 0; i < 2; ++i) {
    std::string error;
    if (!batch::ParseBaseline(*texts[i], &documents[i], &error))
      return Json{{"ok", false}, {"document", names[i]}, {"error", error}}.dump();
  }
  const bool precise = HasPrecise(documents[0]) && HasPrecise(documents[1]);
  Json rows = Json::array();
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    Json line = {{"key", score.key}, {"label", std::string(ScoreLabel(score))}, {"unit", score.unit}};
    std::vector<double> a, b;
    if (!ScoreValues(documents[0], score.key, precise, &a) || !ScoreValues(documents[1], score.key, precise, &b)) {
      line["verdict"] = "missing";
      rows.push_back(line);
      continue;
    }
    const results::Comparison comparison = results::Compare(a, b, noisePercent);
    line["base_runs"] = a.size();
    line["other_runs"] = b.size();
    line["verdict"] = results::VerdictText(comparison.verdict);
    if (comparison.ratio.usable) {
      line["base_median"] = results::Median(a);
      line["other_median"] = results::Median(b);
      line["ratio"] = comparison.ratio.ratio;
      line["low"] = comparison.ratio.low;
      line["high"] = comparison.ratio.high;
      line["reached"] = comparison.ratio.reached;
      line["text"] = batch::RatioText(results::Median(b), results::Median(a), 2);
    }
    if (comparison.test.usable) line["p"] = comparison.test.p;
    rows.push_back(line);
  }
  return Json{{"ok", true},
              {"basis", precise ? "precise" : "tick"},
              {"rows", rows},
              {"differences", Differences(documents[0], documents[1])}}
      .dump();
}

}  // namespace webpage
