// Reading a results file back for `compare` and `report`, and the facts of its context.
#include "frontend/report/results_file.h"

#include <cmath>
#include <limits>

#include "frontend/echo.h"
#include "frontend/input_file.h"
#include "frontend/report/results_output.h"

namespace batch {
namespace {

using Json = nlohmann::json;

// Takes and gives pointers so that lookups chain: a null parent, a parent that is not an object
// and an absent key all give null, and Member(Member(&doc, "scores"), "display") needs no check in
// between. A key that holds JSON null is found, so callers test is_null() themselves. The result
// points into the document and is valid only while that stays alive and unchanged.
const Json* Member(const Json* object, const char* key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  return found == object->end() ? nullptr : &*found;
}

// The first value under `path` of a list that is not a positive number, as "scores.display.values[2]
// is -5"; "" when every one is.
std::string BadValueIn(const Json* list, const std::string& path) {
  // An absent or null list passes, as does an empty one: a score that was not run has no numbers
  // to refuse.
  if (list == nullptr || list->is_null()) return "";
  if (!list->is_array()) return path + " is not a list of numbers";
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& value = (*list)[i];
    // is_number() has to come first, since get<double>() throws on a string or a list. Zero is
    // refused along with the negatives.
    if (!value.is_number() || !(value.get<double>() > 0))
      return path + "[" + std::to_string(i) + "] is " + frontend::EchoText(value.dump(), frontend::kEchoWordChars) +
             ", not a positive number";
  }
  return "";
}

// A median that is given must be a positive number too (null: not known).
std::string BadMedianIn(const Json* median, const std::string& path) {
  if (median == nullptr || median->is_null() || (median->is_number() && median->get<double>() > 0)) return "";
  return path + " is " + frontend::EchoText(median->dump(), frontend::kEchoWordChars) + ", not a positive number";
}

// The first number of our scores that a program of ours would never write.
std::string BadNumber(const Json& doc) {
  // Goes through the scores in the order of kScoreSlots and stops at the first bad number. Keys of
  // other scores are not looked at, and an entry or block that is not an object is passed over.
  const Json* scores = Member(&doc, "scores");
  for (const ScoreSlotInfo& score : kScoreSlots) {
    const Json* entry = Member(scores, score.key);
    if (entry == nullptr || !entry->is_object()) continue;
    const std::string at = std::string("scores.") + score.key;
    // The empty name stands for the entry itself, so the paths come out as "scores.display.values"
    // and "scores.display.cpu.values".
    for (const char* block : {"", "precise", "cpu"}) {
      const Json* values = *block ? Member(entry, block) : entry;
      if (values == nullptr || !values->is_object()) continue;
      const std::string path = *block ? at + "." + block : at;
      std::string bad = BadValueIn(Member(values, "values"), path + ".values");
      if (bad.empty()) bad = BadMedianIn(Member(values, "median"), path + ".median");
      if (!bad.empty()) return bad;
    }
  }
  return "";
}

// Also the mark by which ContextDifferences knows an unknown fact, so Text must give exactly this
// wording for an absent value.
constexpr const char* kNotRecorded = "not recorded";

std::string Text(const Json* value) {
  if (value == nullptr || value->is_null()) return kNotRecorded;
  // An empty string counts as absent, whereas an empty list below is a recorded "none" and can
  // differ from another file's list.
  if (value->is_string()) return value->get<std::string>().empty() ? kNotRecorded : value->get<std::string>();
  if (value->is_array()) {
    std::string joined;
    for (const Json& item : *value) joined += (joined.empty() ? "" : ", ") + Text(&item);
    return joined.empty() ? "none" : joined;
  }
  if (value->is_boolean()) return value->get<bool>() ? "yes" : "no";
  return value->dump();
}

// A value under context.GROUP.KEY (GROUP may be null), else at the document's own `fallback` path
// (files before the context existed kept a few facts at the top: version, clock, device.name).
const Json* Fact(const Json& doc, const char* group, const char* key) {
  // Looks only under context; the fallback to the top of the document is made in ContextFacts.
  const Json* context = Member(&doc, "context");
  return group == nullptr ? Member(context, key) : Member(Member(context, group), key);
}

}  // namespace

// One score with a precise object is enough, even if its list of values is empty.
bool HasPreciseScores(const Json& doc) {
  const Json* scores = Member(&doc, "scores");
  if (scores == nullptr || !scores->is_object()) return false;
  for (const auto& entry : scores->items())
    if (const Json* precise = Member(&entry.value(), "precise"); precise != nullptr && precise->is_object()) return true;
  return false;
}

// A null `block` reads the entry's own values. Whatever is missing on the way gives an empty list.
// An element that is not a number becomes NaN instead of being dropped, so index i stays run i.
std::vector<double> RunValuesOf(const Json& doc, const ScoreSlotInfo& score, const char* block) {
  const Json* entry = Member(Member(&doc, "scores"), score.key);
  const Json* values = Member(block != nullptr ? Member(entry, block) : entry, "values");
  std::vector<double> out;
  if (values == nullptr || !values->is_array()) return out;
  for (const Json& value : *values)
    out.push_back(value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN());
  return out;
}

// Returns 0 on success, the input status's own exit code when the file cannot be read, and 2 when
// its content is refused.
int ReadResultsFile(const std::string& path, ResultsFile* out, std::string* error) {
  out->name = frontend::EchoText(path, frontend::kEchoPathChars);
  std::string text;
  const frontend::InputStatus read =
      frontend::ReadInputFile(path, frontend::kInputFileLimit, frontend::Overflow::Refuse, &text, error);
  if (read != frontend::InputStatus::Ok) return frontend::ExitStatusFor(read);
  return ReadResultsText(text, path, out, error) ? 0 : 2;
}

// On false, `error` is set and `out` is only partly filled: the name, perhaps the document, but
// not the runs.
bool ReadResultsText(const std::string& text, const std::string& name, ResultsFile* out, std::string* error) {
  out->name = frontend::EchoText(name, frontend::kEchoPathChars);
  std::string why;
  if (!ParseBaseline(text, &out->doc, &why)) {
    *error = out->name + ": " + why;
    return false;
  }
  // Must come before the runs are taken out, so that the lists stored below hold positive numbers
  // only.
  if (const std::string bad = BadNumber(out->doc); !bad.empty()) {
    *error = out->name + ": " + bad;
    return false;
  }
  // Decided once for the whole file, so precise and plain values never mix between its scores. In
  // a precise file, a score without a precise block gets an empty list, not its plain values.
  out->precise = HasPreciseScores(out->doc);
  const Json* scores = Member(&out->doc, "scores");
  for (const ScoreSlotInfo& score : kScoreSlots) {
    // A score can be listed and still have no runs, as when its values are an empty list.
    out->listed[score.slot] = Member(scores, score.key) != nullptr;
    out->runs[score.slot] = RunValuesOf(out->doc, score, out->precise ? "precise" : nullptr);
  }
  return true;
}

// Replaces the runs that ReadResultsText stored, so it has to be called after it. A score whose
// cpu block is null ends up with an empty list; false means that no score has CPU values. The flag
// and the runs are changed in that case too.
bool UseCpuValues(ResultsFile* file) {
  file->cpu = true;
  bool any = false;
  for (const ScoreSlotInfo& score : kScoreSlots) {
    file->runs[score.slot] = RunValuesOf(file->doc, score, "cpu");
    any = any || !file->runs[score.slot].empty();
  }
  return any;
}

// Gives the same facts in the same order for every document, with absent ones as "not recorded",
// because ContextDifferences pairs two lists by index. A fact must therefore not be left out on a
// condition.
std::vector<ContextFact> ContextFacts(const Json& doc) {
  // Profile, clock and version have a second place at the top of the document, used below when the
  // context lacks the key. A key present with null counts as found, and the top is then not tried.
  const Json* device = Member(&doc, "device");
  const Json* profile = Fact(doc, nullptr, "display_profile");
  const Json* clock = Fact(doc, nullptr, "clock");
  const Json* version = Fact(doc, "program", "version");
  auto fact = [](const char* label, const Json* value, bool decides) { return ContextFact{label, Text(value), decides}; };
  // With runs 5 and warmup 1 this reads "5 after 1 warm-up"; without a numeric warmup it is just
  // "5".
  std::string runs = Text(Member(&doc, "runs"));
  if (const Json* warmup = Member(&doc, "warmup"); warmup != nullptr && warmup->is_number())
    runs += " after " + warmup->dump() + " warm-up";
  return {
      fact("Program version", version ? version : Member(&doc, "version"), true),
      fact("Commit", Fact(doc, "program", "describe"), true),
      fact("Build type", Fact(doc, "program", "build_type"), true),
      fact("Compiler", Fact(doc, "program", "compiler"), true),
      fact("Compiler flags", Fact(doc, "program", "flags"), true),
      fact("Sanitizers", Fact(doc, "program", "sanitizers"), true),
      fact("Front end", Fact(doc, nullptr, "front_end"), true),
      fact("Browser", Fact(doc, nullptr, "user_agent"), true),
      fact("CPU", Fact(doc, "host", "cpu_model"), true),
      fact("Logical cores", Fact(doc, "host", "logical_cores"), true),
      fact("Architecture", Fact(doc, "host", "arch"), true),
      fact("Operating system", Fact(doc, "host", "os"), true),
      fact("Kernel", Fact(doc, "host", "kernel"), true),
      fact("CPU governor", Fact(doc, "host", "governor"), true),
      fact("Virtualization", Fact(doc, "host", "virtualization"), true),
      fact("Display profile", profile ? profile : Member(device, "name"), true),
      fact("Clock", clock ? clock : Member(&doc, "clock"), true),
      {"Runs", runs, false},
      fact("Date (UTC)", Fact(doc, nullptr, "date_utc"), false),
      fact("Load at start", Fact(doc, "run", "load_at_start"), false),
      fact("Load at end", Fact(doc, "run", "load_at_end"), false),
  };
}

// Compares the facts as displayed text, so a number 8 and a string "8" are equal. Facts with
// `decides` false, such as the date and the load, are skipped.
std::vector<FactDifference> ContextDifferences(const Json& a, const Json& b) {
  const std::vector<ContextFact> first = ContextFacts(a), second = ContextFacts(b);
  std::vector<FactDifference> differences;
  // A fact one file does not record (an older file has no context) is unknown, not different.
  for (size_t i = 0; i < first.size() && i < second.size(); ++i)
    if (first[i].decides && first[i].value != second[i].value && first[i].value != kNotRecorded &&
        second[i].value != kNotRecorded)
      differences.push_back({first[i].label, first[i].value, second[i].value});
  return differences;
}

}  // namespace batch
