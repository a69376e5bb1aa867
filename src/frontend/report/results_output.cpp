// The results table, JSON and CSV of a bench run, and the comparison with a baseline file.
#include "frontend/report/results_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "frontend/core/stats.h"
#include "frontend/echo.h"
#include "frontend/frame_hash.h"
#include "platform/services.h"

namespace batch {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Digits after the point that give a precise value five significant digits, and at least one:
// 6930.1, 212.91, 25.040, 416666.7.
int DecimalsFor(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 1;
  const int digits = static_cast<int>(std::floor(std::log10(value))) + 1;
  return std::clamp(5 - digits, 1, 6);
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// A score, or a ratio of two: in fixed notation below kFixedBound, as far as `decimals` places show
// it; otherwise (1e300 in a baseline, or 5e-324) five significant digits in scientific notation
// ("1.0000e+300"), so that any finite value shows as it is.
constexpr long double kFixedBound = 1e15L;

std::string ScoreText(long double value, int decimals) {
  const long double size = std::fabs(value);
  const bool scientific = size >= kFixedBound || (size > 0 && size * std::pow(10.0L, decimals) < 1);
  char buffer[64];
  if (scientific) std::snprintf(buffer, sizeof buffer, "%.4Le", value);
  else std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
  return buffer;
}

// The shortest text without an exponent that reads back as `value` ("100000", "1444.4444444444443").
// The web build's C++ library (libc++ 14) has no to_chars for double: there the value is rounded to
// 1, 2, ... 17 significant digits until it reads back, and that is written in fixed notation. The
// number is always the same; the digits are to_chars' own except in rare values next to a power of
// two, where a form one digit shorter that is not the nearest would also read back.
std::string Number(double value) {
#if defined(__cpp_lib_to_chars)
  char buffer[400];  // enough for any finite double in fixed notation
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
#else
  if (!std::isfinite(value)) return {};
  char buffer[400];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    if (std::strtod(buffer, nullptr) != value) continue;
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    const int decimals = std::max(0, digits - 1 - exponent);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
  }
  return {};
#endif
}

std::string FormatName(uint32_t flags) {
  const std::string name = handheld::PixelFormatName(flags);
  return name.empty() ? "unknown" : name;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

TableRow MakeRow(const BenchReport& report, const ScoreSlotInfo& score) {
  TableRow row;
  row.text = SummaryLine(score, report.texts[score.slot]);
  const Stats stats = Summarize(report.precise[score.slot]);
  if (stats.count == 0) return row;
  const int decimals = DecimalsFor(stats.median);
  row.value = ScoreText(stats.median, decimals);
  row.unit = score.unit;
  if (report.runs > 1 && stats.hasStddev) {
    row.cv = Fixed(stats.cv * 100, 1);
    row.min = ScoreText(stats.min, decimals);
    row.max = ScoreText(stats.max, decimals);
  }
  return row;
}

// Mean, stddev, median, min and max of `values`, null where there is nothing to compute from.
void AddStats(OrderedJson& out, const std::vector<double>& values) {
  const Stats stats = Summarize(values);
  const bool any = stats.count > 0;
  auto number = [](double v, bool present) { return present ? OrderedJson(v) : OrderedJson(nullptr); };
  out["values"] = values;
  out["mean"] = number(stats.mean, any);
  out["stddev"] = number(stats.stddev, stats.hasStddev);
  out["median"] = number(stats.median, any);
  out["min"] = number(stats.min, any);
  out["max"] = number(stats.max, any);
}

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

// A baseline's scores are compared by their precise medians when any score has precise values, else
// (a file written before they existed) by the tick-based ones.
bool HasPreciseScores(const Json* scores) {
  if (scores == nullptr) return false;
  for (const auto& entry : scores->items())
    if (ObjectAt(&entry.value(), "precise") != nullptr) return true;
  return false;
}

// The median a baseline's `scores` hold for `score`, precise or tick-based; null when it has none.
const Json* BaselineMedian(const Json* scores, const ScoreSlotInfo& score, bool precise) {
  const Json* entry = ObjectAt(scores, score.key);
  return precise ? NumberAt(ObjectAt(entry, "precise"), "median") : NumberAt(entry, "median");
}

}  // namespace

std::string SummaryLine(const ScoreSlotInfo& score, const std::string& slotText) {
  char line[kTextSlotSize];
  FormatText(line, score.line, slotText.c_str());
  return line;
}

std::array<TableRow, kResultSlots> TableRows(const BenchReport& report) {
  std::array<TableRow, kResultSlots> rows;
  for (int i = 0; i < kResultSlots; ++i) rows[i] = MakeRow(report, ScoreOnRow(i));
  return rows;
}

std::string TableText(const BenchReport& report) {
  const std::array<std::string, 2> headings = TableHeadings(report.runs);
  const std::array<TableRow, kResultSlots> rows = TableRows(report);
  size_t textWidth = headings[0].size();
  CellWidths widths;
  for (int i = 0; i < kResultSlots; ++i) {
    textWidth = std::max(textWidth, rows[i].text.size());
    widths.value = std::max(widths.value, rows[i].value.size());
    widths.cv = std::max(widths.cv, rows[i].cv.size());
    widths.min = std::max(widths.min, rows[i].min.size());
    widths.max = std::max(widths.max, rows[i].max.size());
  }
  std::string out = "Results on " + report.device + " (" + RunsPhrase(report.runs, report.warmup) + ")\n";
  out += PadRight(headings[0], textWidth + 2) + headings[1] + "\n";
  for (const TableRow& row : rows) {
    const std::string cell = PreciseCell(row, widths);
    out += (cell.empty() ? row.text : PadRight(row.text, textWidth + 2) + cell) + "\n";
  }
  return out;
}

OrderedJson JsonDocument(const BenchReport& report) {
  OrderedJson doc;
  doc["version"] = report.version;
  doc["device"] = {{"name", report.device},
                   {"xPitch", report.xPitch},
                   {"yPitch", report.yPitch},
                   {"format", FormatName(report.formatFlags)}};
  doc["clock"] = report.clock;
  doc["runs"] = report.runs;
  doc["warmup"] = report.warmup;
  doc["tests"] = report.tests;

  OrderedJson& results = doc["results"] = OrderedJson::object();
  for (const ScoreSlotInfo& score : kScoreSlots) results[score.key] = report.texts[score.slot];

  OrderedJson& scores = doc["scores"] = OrderedJson::object();
  for (const ScoreSlotInfo& score : kScoreSlots) {
    OrderedJson& entry = scores[score.key];
    entry["line"] = SummaryLine(score, report.texts[score.slot]);
    entry["unit"] = score.unit;
    AddStats(entry, report.values[score.slot]);
    AddStats(entry["precise"], report.precise[score.slot]);
  }

  OrderedJson& timings = doc["timings"] = OrderedJson::object();
  for (const std::string& test : report.tests) {
    auto found = report.timings.find(test);
    if (found == report.timings.end()) continue;
    OrderedJson& runs = timings[test] = OrderedJson::array();
    for (const std::vector<Stretch>& stretches : found->second) {
      OrderedJson run = OrderedJson::array();
      for (const Stretch& s : stretches) run.push_back({{"tick_ms", s.tickMs}, {"precise_ms", s.preciseMs}});
      runs.push_back(std::move(run));
    }
  }
  if (report.dumped)
    doc["frameDumps"] = {{"frames", report.dumpFrames}, {"waits", report.dumpWaits}, {"waitMs", report.dumpWaitMs}};
  if (report.hashed) {
    OrderedJson& hashes = doc["frameHashes"] = OrderedJson::object();
    for (const std::string& test : report.tests) {
      OrderedJson& list = hashes[test] = OrderedJson::array();
      if (auto found = report.frameHashes.find(test); found != report.frameHashes.end())
        for (const uint64_t hash : found->second) list.push_back(frontend::FrameHashText(hash));
    }
  }
  doc["missing_files"] = report.missingFiles;
  OrderedJson& problems = doc["device_file_problems"] = OrderedJson::array();
  for (const handheld::DeviceFileProblem& problem : report.fileProblems)
    problems.push_back({{"path", problem.path}, {"problem", problem.why}});
  return doc;
}

std::string JsonText(const BenchReport& report) {
  // Texts that are not UTF-8 (a device path, say) are written with replacement characters rather than
  // refused.
  return JsonDocument(report).dump(2, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

std::string CsvText(const BenchReport& report) {
  std::string out = "device,score,line,text,count,mean,stddev,median,min,max,unit,precise";
  for (int run = 1; run <= report.runs; ++run) out += ",run_" + std::to_string(run);
  out += "\n";
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    const std::vector<double>& values = report.values[score.slot];
    const Stats stats = Summarize(values);
    const Stats precise = Summarize(report.precise[score.slot]);
    const bool any = stats.count > 0;
    auto number = [](double v, bool present) { return present ? Number(v) : std::string(); };
    out += CsvField(report.device) + "," + score.key + "," + CsvField(SummaryLine(score, report.texts[score.slot])) +
           "," + CsvField(report.texts[score.slot]) + "," + std::to_string(stats.count) + "," +
           number(stats.mean, any) + "," + number(stats.stddev, stats.hasStddev) + "," + number(stats.median, any) +
           "," + number(stats.min, any) + "," + number(stats.max, any) + "," + score.unit + "," +
           number(precise.median, precise.count > 0);
    for (int run = 0; run < report.runs; ++run)
      out += "," + (static_cast<size_t>(run) < values.size() ? Number(values[run]) : std::string());
    out += "\n";
  }
  return out;
}

bool ParseBaseline(const std::string& text, Json* baseline, std::string* error) {
  try {
    *baseline = Json::parse(text);
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, ..." without the library's tag, and cut
    // short: its "last read: '...'" can hold megabytes of the file. A number too large for a double
    // ("1e999") is the library's out_of_range, and just as much a malformed file.
    const std::string what = e.what();
    const size_t tag = what.find("] ");
    *error = frontend::EchoText(tag == std::string::npos ? what : what.substr(tag + 2), frontend::kEchoPathChars);
    return false;
  }
  if (!baseline->is_object()) {
    *error = "not a results object";
    return false;
  }
  // A file with nothing to compare with ('{}', another program's JSON) would make a whole run for
  // nothing: it is refused before the run.
  const Json* scores = ObjectAt(baseline, "scores");
  const bool precise = HasPreciseScores(scores);
  for (const ScoreSlotInfo& score : kScoreSlots)
    if (BaselineMedian(scores, score, precise) != nullptr) return true;
  *error = "it holds no results (no score with a median)";
  return false;
}

std::string BaselineText(const BenchReport& report, const Json& baseline, const std::string& name) {
  std::string out = "Compared with " + name;
  if (const Json* device = ObjectAt(&baseline, "device"))
    if (auto deviceName = device->find("name"); deviceName != device->end() && deviceName->is_string())
      out += " (" + frontend::EchoText(deviceName->get<std::string>()) + ")";
  const Json* scores = ObjectAt(&baseline, "scores");
  const bool precise = HasPreciseScores(scores);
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
      // In long double, whose range holds the quotient of any two doubles (1e300 over 5e-324).
      const long double ratio = static_cast<long double>(now.median) / then;
      out += ScoreText(ratio, 2) + " x baseline (" + ScoreText(then, decimals) + " -> " + nowText + ")\n";
    }
  }
  return out;
}

}  // namespace batch
