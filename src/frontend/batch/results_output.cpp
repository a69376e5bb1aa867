// The results table, JSON and CSV of a bench run.
#include "frontend/batch/results_output.h"

#include <algorithm>
#include <cstdio>

#include "frontend/batch/stats.h"
#include "platform/services.h"

namespace batch {
namespace {

// The slot text's own number of decimals, so statistics read like the scores they summarise.
int DecimalsOf(const std::string& text) {
  // Counts only the digits directly after the first dot and stops at the first other character, so
  // "12.50 ms" gives 2, while "12" and "12." both give 0.
  size_t dot = text.find('.');
  if (dot == std::string::npos) return 0;
  int count = 0;
  for (size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++count;
  return count;
}

std::string Fixed(double value, int decimals) {
  // snprintf never writes past the buffer: a number longer than 63 characters comes out cut short.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string FormatName(uint32_t flags) {
  // The 0x80 bit is tested first, so it decides the name when both bits are set.
  if (flags & 0x80) return "5-6-5";
  if (flags & 0x40) return "5-5-5";
  return "unknown";
}

std::string CsvField(const std::string& text) {
  // Text is quoted only when it holds a comma, a quote or a line break. Quotes inside are doubled,
  // so a"b becomes "a""b".
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string RunsPhrase(const BenchReport& report) {
  // Three runs and one warm-up read "3 runs after 1 warm-up"; with no warm-up the second half is
  // left out.
  std::string text = std::to_string(report.runs) + (report.runs == 1 ? " run" : " runs");
  if (report.warmup > 0) text += " after " + std::to_string(report.warmup) + " warm-up" + (report.warmup == 1 ? "" : "s");
  return text;
}

}  // namespace

const std::array<ScoreInfo, kScoreCount>& ScoresInSlotOrder() {
  // The last member of each entry is its index into the report's texts and values, and equals its
  // position here. ScoresInSummaryOrder picks entries by position, so a new or moved score must be
  // changed in both tables. Each format is handed to snprintf with one string argument and
  // therefore needs exactly one %s.
  static const std::array<ScoreInfo, kScoreCount> scores = {{
      {"display", "Display test: %s", 0},
      {"float", "Float test: %s", 1},
      {"integer", "Integer test: %s", 2},
      {"flicker", "Flicker: %s", 3},
      {"3d", "3D test: %s", 4},
      {"mem_cpu", "Mem. and CPU score: %s", 5},
      {"real_float", "Real Float test: %s", 6},
  }};
  return scores;
}

const std::array<ScoreInfo, kScoreCount>& ScoresInSummaryOrder() {
  const auto& s = ScoresInSlotOrder();
  // Puts integer, float and display first and leaves the rest in slot order. The copies keep their
  // slot numbers, so looking up texts and values through score.slot works in either order.
  static const std::array<ScoreInfo, kScoreCount> scores = {s[2], s[1], s[0], s[3], s[4], s[5], s[6]};
  return scores;
}

std::string SummaryLine(const ScoreInfo& score, const std::string& slotText) {
  char line[kTextSlotSize];
  // A line too long for the buffer is cut to kTextSlotSize - 1 characters.
  std::snprintf(line, sizeof line, score.format, slotText.c_str());
  return line;
}

std::vector<Stretch> PairReadings(const std::vector<handheld::TickReading>& readings) {
  std::vector<Stretch> stretches;
  // Readings 0 and 1 bound the first stretch, 2 and 3 the second, so five readings give two
  // stretches and the last one is dropped. Comparing i + 1 with the size, instead of i with size -
  // 1, keeps an empty list from wrapping around.
  for (size_t i = 0; i + 1 < readings.size(); i += 2) {
    const handheld::TickReading& a = readings[i];
    const handheld::TickReading& b = readings[i + 1];
    Stretch s;
    s.tickMs = b.tick - a.tick;
    // A second reading earlier than the first counts as 0 ms. Otherwise nanoseconds become
    // fractional milliseconds: 2,500,000 ns gives 2.5.
    s.preciseMs = b.monotonicNs >= a.monotonicNs ? static_cast<double>(b.monotonicNs - a.monotonicNs) / 1e6 : 0.0;
    stretches.push_back(s);
  }
  return stretches;
}

std::string TableText(const BenchReport& report) {
  std::string out = "Results on " + report.device + " (" + RunsPhrase(report) + ")\n";
  std::array<std::string, kScoreCount> lines;
  size_t width = 0;
  // The first pass builds every line to find the widest; only then can the second pass align the
  // statistics. The index into lines is the summary position, not the slot.
  for (int i = 0; i < kScoreCount; ++i) {
    const ScoreInfo& score = ScoresInSummaryOrder()[i];
    lines[i] = SummaryLine(score, report.texts[score.slot]);
    width = std::max(width, lines[i].size());
  }
  for (int i = 0; i < kScoreCount; ++i) {
    const ScoreInfo& score = ScoresInSummaryOrder()[i];
    std::string line = lines[i];
    Stats stats = Summarize(report.values[score.slot]);
    if (report.runs > 1 && stats.count > 0) {
      int decimals = DecimalsOf(report.texts[score.slot]);
      // Padding to three past the widest line makes every "median" start in the same column.
      line.resize(width + 3, ' ');
      line += "median " + Fixed(stats.median, decimals) + "  min " + Fixed(stats.min, decimals) + "  max " +
              Fixed(stats.max, decimals);
      // The deviation gets one decimal more than the score itself: a slot text of "12.5" shows it
      // with two.
      if (stats.hasStddev) line += "  stddev " + Fixed(stats.stddev, decimals + 1);
    }
    out += line + "\n";
  }
  return out;
}

std::string JsonText(const BenchReport& report) {
  // BaselineText looks up "device", "name", "scores", "mean" and "results" by these same names, so
  // renaming a key here means changing it there too.
  std::string out = "{\n";
  out += "  \"version\": " + JsonString(report.version) + ",\n";
  out += "  \"device\": {\"name\": " + JsonString(report.device) + ", \"xPitch\": " + std::to_string(report.xPitch) +
         ", \"yPitch\": " + std::to_string(report.yPitch) + ", \"format\": " + JsonString(FormatName(report.formatFlags)) +
         "},\n";
  out += "  \"clock\": " + JsonString(report.clock) + ",\n";
  out += "  \"runs\": " + std::to_string(report.runs) + ",\n";
  out += "  \"warmup\": " + std::to_string(report.warmup) + ",\n";
  out += "  \"tests\": [";
  for (size_t i = 0; i < report.tests.size(); ++i) out += (i ? ", " : "") + JsonString(report.tests[i]);
  out += "],\n";

  out += "  \"results\": {";
  for (int i = 0; i < kScoreCount; ++i) {
    const ScoreInfo& score = ScoresInSlotOrder()[i];
    out += std::string(i ? ", " : "") + JsonString(score.key) + ": " + JsonString(report.texts[score.slot]);
  }
  out += "},\n";

  out += "  \"scores\": {\n";
  for (int i = 0; i < kScoreCount; ++i) {
    const ScoreInfo& score = ScoresInSlotOrder()[i];
    const std::vector<double>& values = report.values[score.slot];
    Stats stats = Summarize(values);
    // A statistic that doesn't exist is written as null, which keeps its key present and distinct
    // from a real 0. The deviation has its own flag because values can exist without one.
    auto number = [&](double v, bool present) { return present ? JsonNumber(v) : std::string("null"); };
    out += "    " + JsonString(score.key) + ": {\"line\": " + JsonString(SummaryLine(score, report.texts[score.slot])) +
           ", \"values\": [";
    for (size_t v = 0; v < values.size(); ++v) out += (v ? ", " : "") + JsonNumber(values[v]);
    bool any = stats.count > 0;
    out += "], \"mean\": " + number(stats.mean, any) + ", \"stddev\": " + number(stats.stddev, stats.hasStddev) +
           ", \"median\": " + number(stats.median, any) + ", \"min\": " + number(stats.min, any) +
           ", \"max\": " + number(stats.max, any) + "}" + (i + 1 < kScoreCount ? "," : "") + "\n";
  }
  out += "  },\n";

  out += "  \"timings\": {";
  // Tests without timings are skipped, so the separator depends on whether an entry has been
  // written, not on the loop position. That avoids a leading comma when the first test has none.
  bool firstTest = true;
  for (const std::string& test : report.tests) {
    auto found = report.timings.find(test);
    if (found == report.timings.end()) continue;
    out += std::string(firstTest ? "\n" : ",\n") + "    " + JsonString(test) + ": [";
    firstTest = false;
    // The nesting is test, then run, then stretch: each run is an array of its own, even when it
    // is empty.
    for (size_t run = 0; run < found->second.size(); ++run) {
      out += run ? ", [" : "[";
      const std::vector<Stretch>& stretches = found->second[run];
      for (size_t s = 0; s < stretches.size(); ++s)
        out += std::string(s ? ", " : "") + "{\"tick_ms\": " + std::to_string(stretches[s].tickMs) +
               ", \"precise_ms\": " + JsonNumber(stretches[s].preciseMs) + "}";
      out += "]";
    }
    out += "]";
  }
  // With no entry written the object closes on the same line as {}.
  out += firstTest ? "},\n" : "\n  },\n";

  // The whole key is absent when nothing was dumped. It carries its own trailing comma, and
  // missing_files always follows, so the JSON stays valid either way.
  if (report.dumped)
    out += "  \"frameDumps\": {\"frames\": " + std::to_string(report.dumpFrames) + ", \"waits\": " +
           std::to_string(report.dumpWaits) + ", \"waitMs\": " + JsonNumber(report.dumpWaitMs) + "},\n";
  out += "  \"missing_files\": [";
  for (size_t i = 0; i < report.missingFiles.size(); ++i) out += (i ? ", " : "") + JsonString(report.missingFiles[i]);
  out += "]\n}\n";
  return out;
}

std::string CsvText(const BenchReport& report) {
  std::string out = "device,score,line,text,count,mean,stddev,median,min,max";
  // Ten fixed columns come first, then one per run: three runs make 13 columns.
  for (int run = 1; run <= report.runs; ++run) out += ",run_" + std::to_string(run);
  out += "\n";
  for (const ScoreInfo& score : ScoresInSummaryOrder()) {
    const std::vector<double>& values = report.values[score.slot];
    Stats stats = Summarize(values);
    bool any = stats.count > 0;
    // Here a missing statistic is an empty cell, where the JSON has null.
    auto number = [&](double v, bool present) { return present ? JsonNumber(v) : std::string(); };
    out += CsvField(report.device) + "," + score.key + "," + CsvField(SummaryLine(score, report.texts[score.slot])) +
           "," + CsvField(report.texts[score.slot]) + "," + std::to_string(stats.count) + "," +
           number(stats.mean, any) + "," + number(stats.stddev, stats.hasStddev) + "," + number(stats.median, any) +
           "," + number(stats.min, any) + "," + number(stats.max, any);
    // Every row gets exactly report.runs cells to match the header. A score with two values in a
    // three-run report leaves run_3 empty.
    for (int run = 0; run < report.runs; ++run)
      out += "," + (static_cast<size_t>(run) < values.size() ? JsonNumber(values[run]) : std::string());
    out += "\n";
  }
  return out;
}

std::string BaselineText(const BenchReport& report, const JsonValue& baseline, const std::string& name) {
  std::string out = "Compared with " + name;
  if (const JsonValue* device = baseline.Find("device"))
    if (const JsonValue* deviceName = device->Find("name"); deviceName && deviceName->kind == JsonValue::String)
      out += " (" + deviceName->text + ")";
  out += ":\n";
  const JsonValue* scores = baseline.Find("scores");
  const JsonValue* results = baseline.Find("results");
  for (const ScoreInfo& score : ScoresInSummaryOrder()) {
    // Formatting an empty text and trimming the end turns "3D test: " into "3D test", so the
    // labels follow the score formats without a second table.
    std::string label = SummaryLine(score, "");
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (!label.empty() && label.back() == ':') label.pop_back();
    // The baseline's mean, or the number of its slot text when it has no statistics.
    double before = 0;
    // Kept apart from the number because 0 is a possible baseline value and must not read as
    // missing.
    bool haveBefore = false;
    if (const JsonValue* entry = scores ? scores->Find(score.key) : nullptr)
      if (const JsonValue* mean = entry->Find("mean"); mean && mean->kind == JsonValue::Number)
        before = mean->number, haveBefore = true;
    // Reached when the mean is absent or not a number, such as the null JsonText writes for a
    // score without values.
    if (!haveBefore && results)
      if (const JsonValue* text = results->Find(score.key); text && text->kind == JsonValue::String)
        if (auto number = ScoreNumber(text->text)) before = *number, haveBefore = true;
    Stats now = Summarize(report.values[score.slot]);
    // The decimals of this run's text are used for both numbers, so the two sides of the arrow
    // match.
    int decimals = DecimalsOf(report.texts[score.slot]);
    out += "  " + label + ": ";
    if (now.count == 0) {
      out += "no score in this run\n";
    } else if (!haveBefore) {
      out += "no score in the baseline\n";
    } else if (before == 0) {
      // A zero baseline has no ratio, so only the current mean is shown.
      out += Fixed(now.mean, decimals) + " (baseline 0)\n";
    } else {
      // A mean of 150 against a baseline of 120 reads "1.25 x baseline (120 -> 150)".
      out += Fixed(now.mean / before, 2) + " x baseline (" + Fixed(before, decimals) + " -> " +
             Fixed(now.mean, decimals) + ")\n";
    }
  }
  return out;
}

}  // namespace batch
