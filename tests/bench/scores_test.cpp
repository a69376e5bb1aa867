// The score formulas of the seven slots as one table of cases, the records stored beside the texts,
// and the score table that names them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "bench/results.h"
#include "bench/scores.h"
#include "support/fresh_device.h"

namespace {

constexpr TickUnit kMs = TickUnit::Millisecond, kS = TickUnit::Second, kWholeS = TickUnit::WholeSecond;

// Each slot with the work, unit and format its test stores it with.
struct Case {
  ResultSlot slot;
  const char* format;
  TimedStretch stretch;
  const char* text;
  double tickValue;  // the number the text shows (the lower bound under one unit)
  double precise;
  double cpu;        // CpuRate: 0 for a stretch without CPU time
};

constexpr uint64_t kNoCpu = kNoCpuTime;

const Case kCases[] = {
    {SlotDisplay, "%.2f fps", {367.0, kS, 4000, 4000500000, 3670000000}, "91.75 fps", 91.75, 367.0 / 4.0005, 100.0},
    {SlotDisplay, "%.2f fps", {367.0, kS, 1000, 1000000000, kNoCpu}, "367.00 fps", 367.0, 367.0, 0},
    // 0 ticks: the text shows the bound of one tick, the precise value what the clock saw; no CPU time
    // at all is given the same bound as the tick's.
    {SlotDisplay, "%.2f fps", {367.0, kS, 0, 250000, 0}, ">367000.00 fps", 367000.0, 367.0 / 0.00025, 367000.0},
    // 1 tick: the tick says 1 ms, the monotonic clock 1.4 ms, the CPU 1.25 ms.
    {SlotDisplay, "%.2f fps", {367.0, kS, 1, 1400000, 1250000}, "367000.00 fps", 367000.0, 367.0 / 0.0014,
     367.0 / 0.00125},
    {SlotDisplay, "%.2f fps", {367.0, kS, UINT32_MAX, 4294967295000000, 4294967295000000}, "0.00 fps",
     367.0 / 4294967.295, 367.0 / 4294967.295, 367.0 / 4294967.295},
    {SlotFloat, "%.3f fps", {10.0, kS, 5000, 5000000000, 4000000000}, "2.000 fps", 2.0, 2.0, 2.5},
    {SlotFloat, "%.3f fps", {10.0, kS, 2500, 2500000000, kNoCpu}, "4.000 fps", 4.0, 4.0, 0},
    {SlotFloat, "%.3f fps", {10.0, kS, 0, 0, 0}, ">10000.000 fps", 10000.0, 10000.0, 10000.0},
    {SlotInteger, "%.2f fps", {390.0, kS, 4000, 4000000000, 3900000000}, "97.50 fps", 97.5, 97.5, 100.0},
    {SlotInteger, "%.2f fps", {390.0, kS, 1000, 999999000, 999999000}, "390.00 fps", 390.0, 390.0 / 0.999999,
     390.0 / 0.999999},
    {SlotInteger, "%.2f fps", {390.0, kS, 0, 0, 0}, ">390000.00 fps", 390000.0, 390000.0, 390000.0},
    // Flicker: whole seconds for the text, fractional ones for the precise and the CPU-time score; with
    // no CPU time at all, the bound of one whole second.
    {SlotFlicker, "%.2f fps Flickers", {621.0, kWholeS, 6999, 6999000000, 6210000000}, "103.50 fps Flickers", 103.5,
     621.0 / 6.999, 100.0},
    {SlotFlicker, "%.2f fps No Flick", {621.0, kWholeS, 1000, 1000000000, kNoCpu}, "621.00 fps No Flick", 621.0, 621.0,
     0},
    {SlotFlicker, "%.2f fps No Flick", {621.0, kWholeS, 999, 999200000, 500000000}, ">621.00 fps No Flick", 621.0,
     621.0 / 0.9992, 1242.0},
    {SlotFlicker, "%.2f fps No Flick", {621.0, kWholeS, 0, 0, 0}, ">621.00 fps No Flick", 621.0, 621.0, 621.0},
    {Slot3D, "%.1f fps", {251.0, kS, 10040, 10040000000, 2008000000}, "25.0 fps", 25.0, 25.0, 125.0},
    {Slot3D, "%.1f fps", {251.0, kS, 0, 0, 0}, ">251000.0 fps", 251000.0, 251000.0, 251000.0},
    {SlotMemCpu, "%.1f", {100000.0, kMs, 250, 250000000, 200000000}, "400.0", 400.0, 400.0, 500.0},
    {SlotMemCpu, "%.1f", {100000.0, kMs, 0, 240000, 0}, ">100000.0", 100000.0, 100000.0 / 0.24, 100000.0},
    {SlotRealFloat, "%.1f", {10000.0, kMs, 2000, 2000000000, 2000000000}, "5.0", 5.0, 5.0, 5.0},
    {SlotRealFloat, "%.1f", {10000.0, kMs, 10000, 10000000000, 8000000000}, "1.0", 1.0, 1.0, 1.25},
    {SlotRealFloat, "%.1f", {10000.0, kMs, 1, 1350000, 1250000}, "10000.0", 10000.0, 10000.0 / 1.35, 8000.0},
    // A virtual clock that did not move: the precise value takes the tick's bound, never inf; the CPU
    // time is the real one.
    {SlotRealFloat, "%.1f", {10000.0, kMs, 0, 0, 1}, ">10000.0", 10000.0, 10000.0, 1e10},
};

TEST_F(FreshDevice, ScoreFormulasGiveEverySlotsTextRecordAndValues) {
  uint32_t sequence = 0;
  for (const Case& c : kCases) {
    const std::string where = std::string(kScoreSlots[c.slot].key) + " " + std::to_string(c.stretch.elapsedTicks) +
                              " ms " + std::to_string(c.stretch.elapsedNs) + " ns " +
                              std::to_string(c.stretch.cpuNs) + " CPU ns";
    StoreRate(c.slot, c.format, c.stretch);
    EXPECT_STREQ(ResultTable[c.slot], c.text) << where;
    const ScoreRecord& record = ResultRecords[c.slot];
    EXPECT_EQ(record.sequence, ++sequence) << where;
    EXPECT_EQ(record.stretch.work, c.stretch.work) << where;
    EXPECT_EQ(record.stretch.unit, c.stretch.unit) << where;
    EXPECT_EQ(record.stretch.elapsedTicks, c.stretch.elapsedTicks) << where;
    EXPECT_EQ(record.stretch.elapsedNs, c.stretch.elapsedNs) << where;
    EXPECT_EQ(record.stretch.cpuNs, c.stretch.cpuNs) << where;
    EXPECT_DOUBLE_EQ(TickRate(record.stretch), c.tickValue) << where;
    EXPECT_NEAR(PreciseRate(record.stretch), c.precise, c.precise * 1e-12) << where;
    EXPECT_GT(PreciseRate(record.stretch), 0) << where;
    if (c.stretch.cpuNs == kNoCpuTime) {
      EXPECT_EQ(CpuRate(record.stretch), 0.0) << where;
    } else {
      EXPECT_NEAR(CpuRate(record.stretch), c.cpu, c.cpu * 1e-12) << where;
      EXPECT_GT(CpuRate(record.stretch), 0) << where;
    }
  }
  ResetResultTable();
  for (int slot = 0; slot < kResultSlots; ++slot) {
    EXPECT_STREQ(ResultTable[slot], "N/A yet");
    EXPECT_EQ(ResultRecords[slot].sequence, 0u);
  }
}

// A stretch written without a CPU time has none, rather than a CPU time of 0 (which would score the
// tick's bound).
TEST(ScoreFormulas, AStretchWithoutCpuTimeSaysSo) {
  const TimedStretch stretch{367.0, kS, 4000, 4000000000};
  EXPECT_EQ(stretch.cpuNs, kNoCpuTime);
  EXPECT_EQ(CpuRate(stretch), 0.0);
}

TEST(ScoreFormulas, ElapsedCpuTimeNeedsTwoReadingsInOrder) {
  struct {
    uint64_t start, end, elapsed;
  } const cases[] = {
      {100, 350, 250},
      {7, 7, 0},
      {kNoCpuTime, 350, kNoCpuTime},
      {100, kNoCpuTime, kNoCpuTime},
      {kNoCpuTime, kNoCpuTime, kNoCpuTime},
      {350, 100, kNoCpuTime},  // a clock that went back is no measurement
      {0, kNoCpuTime - 1, kNoCpuTime - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedCpuNs(c.start, c.end), c.elapsed) << c.start << " .. " << c.end;
}

TEST(ScoreFormulas, TextsLongerThanTheSlotAreCutAlsoBehindTheBound) {
  char text[kTextSlotSize + 8];
  std::memset(text, 'z', sizeof text);
  FormatRate(text, "%.2f fps", {1e200, TickUnit::Second, 0, 0});
  EXPECT_EQ(std::strlen(text), kTextSlotSize - 1);
  EXPECT_EQ(text[0], '>');
  EXPECT_EQ(text[kTextSlotSize], 'z');
}

TEST(ScoreTable, NamesEachSlotOnceAndItsTest) {
  std::set<std::string> keys;
  std::set<uint32_t> commands;
  for (const BenchTest& test : kBenchTests) commands.insert(test.command);
  for (const ScoreSlotInfo& score : kScoreSlots) {
    EXPECT_TRUE(keys.insert(score.key).second) << score.key;
    EXPECT_EQ(commands.count(score.command), 1u) << score.key << " is written by no test of the menu";
    EXPECT_EQ(std::string(score.line).substr(ScoreLabel(score).size()), ": %s") << score.key;
  }
  EXPECT_EQ(ScoreLabel(kScoreSlots[SlotMemCpu]), "Mem. and CPU score");
  EXPECT_STREQ(ScoreOnRow(0).key, "integer");
  EXPECT_STREQ(ScoreOnRow(6).key, "real_float");
}

}  // namespace
