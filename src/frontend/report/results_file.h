// A results file read back for `compare` and `report`: the document (this version's, or one written
// before it had a "schema"), checked so that every number the comparison uses is a positive number,
// and the runs each score holds. An older file written before precise scores existed is compared by
// its tick-based values; what a file lacks is missing, never guessed.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/scores.h"

namespace batch {

struct ResultsFile {
  std::string name;  // as messages show it (escaped and cut)
  nlohmann::json doc;
  bool precise = false;  // the scores hold precise values (else: an older file, tick-based values)
  bool cpu = false;      // `runs` holds the CPU-time values (UseCpuValues)
  std::array<bool, kResultSlots> listed{};  // the file has an entry for the score
  std::array<std::vector<double>, kResultSlots> runs;  // the values compared, per measured run, by slot
};

// Reads `path` (at most 4 MiB, as every input file: frontend/input_file.h) as a results file. 0, or the exit status with one
// line in *error (without the program's prefix, naming the file): 1 when it cannot be read, 2 when
// it is no file, too large, not JSON, another program's document or a newer one, holds no results,
// or holds a value that is not a positive number (written by hand: "-3", "null", "NaN").
int ReadResultsFile(const std::string& path, ResultsFile* out, std::string* error);
// The same for a document already read (the page's: a file the person opened, or a run it kept), named
// `name` in *error: true, or false with the one line.
bool ReadResultsText(const std::string& text, const std::string& name, ResultsFile* out, std::string* error);

// Makes `runs` the CPU-time values of each score: none for a score without them (the 3D test's, a
// page's file, an older file). Whether the file has any.
bool UseCpuValues(ResultsFile* file);

// Whether a document's scores hold precise values (else an older file's tick-based ones).
bool HasPreciseScores(const nlohmann::json& doc);
// The per-run values of `score` in a document, from its block "precise" or "cpu", or the tick-based
// ones (nullptr); empty where it has none. A value that is not a number reads as NaN (the comparison
// then says "not comparable").
std::vector<double> RunValuesOf(const nlohmann::json& doc, const ScoreSlotInfo& score, const char* block);

// One fact of the machine, build or run that made a file ("CPU", "Intel(R) Xeon(R) ..."); "not
// recorded" where the file lacks it (an older file has no context). `decides`: a fact that makes two
// files compare unlike with unlike when it differs (another CPU, build type, compiler, display
// profile, clock, program version, ...); the others (the date, the load) only describe the run.
struct ContextFact {
  std::string label, value;
  bool decides = false;
};
// The facts in a fixed order, for the report's side-by-side table; texts as the file holds them
// (unescaped: each output escapes for its own medium).
std::vector<ContextFact> ContextFacts(const nlohmann::json& doc);
// The deciding facts whose values differ between two files, as (label, value in a, value in b); a
// fact that one of them does not record is not among them.
struct FactDifference {
  std::string label, a, b;
};
std::vector<FactDifference> ContextDifferences(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace batch
