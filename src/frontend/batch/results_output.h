// What a bench run reports and the three shapes it takes: the table (the seven summary-screen lines,
// with statistics when there were several runs), JSON and CSV. Scores are keyed as in the JSON
// ("display", "float", "integer", "flicker", "3d", "mem_cpu", "real_float", the ResultTable order);
// the table and CSV list them in the summary screen's order.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/batch/json.h"
#include "handheld/device.h"

namespace batch {

constexpr int kScoreCount = 7;

struct ScoreInfo {
  const char* key;     // JSON key
  const char* format;  // the summary screen's line, with %s for the slot text
  int slot;            // index into ResultTable
};
// In the summary screen's order: Integer, Float, Display, Flicker, 3D, Mem. and CPU, Real Float.
const std::array<ScoreInfo, kScoreCount>& ScoresInSummaryOrder();
// The same seven in ResultTable's (storage) order.
const std::array<ScoreInfo, kScoreCount>& ScoresInSlotOrder();
// "Integer test: 123.45 fps", cut to the summary's 104-byte line as the screen would cut it.
std::string SummaryLine(const ScoreInfo& score, const std::string& slotText);

// One timed stretch of a test: a pair of tick readings, and the monotonic clock beside them.
struct Stretch {
  uint32_t tickMs = 0;
  double preciseMs = 0;
};

struct BenchReport {
  std::string version;
  std::string device;          // profile name
  int32_t xPitch = 0, yPitch = 0;
  uint32_t formatFlags = 0;
  std::string clock;           // "real" or "virtual"
  int runs = 0, warmup = 0;
  std::vector<std::string> tests;
  std::array<std::string, kScoreCount> texts;          // slot texts after the last run, by slot
  std::array<std::vector<double>, kScoreCount> values;  // each measured run's number, by slot
  // Per test id: per measured run, its timed stretches in order.
  std::map<std::string, std::vector<std::vector<Stretch>>> timings;
  std::vector<std::string> missingFiles;
  // Frame dumps (--dump-frames): frames written, and how often and how long the handheld waited for
  // the writer because every slot of its queue was taken.
  bool dumped = false;
  uint64_t dumpFrames = 0, dumpWaits = 0;
  double dumpWaitMs = 0;
};

// Pairs tick readings in order (first with second, third with fourth...); an odd last one is dropped.
std::vector<Stretch> PairReadings(const std::vector<handheld::TickReading>& readings);

std::string TableText(const BenchReport& report);
std::string JsonText(const BenchReport& report);
std::string CsvText(const BenchReport& report);
// "Compared with FILE:" and one line per score: its mean's ratio to the baseline's.
std::string BaselineText(const BenchReport& report, const JsonValue& baseline, const std::string& name);

}  // namespace batch
