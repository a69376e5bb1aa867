// What a bench run reports: statistics, the scores read from the device's records (never from its
// texts), and the table, JSON, CSV and baseline comparison built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bench/results.h"
#include "frontend/core/device_scores.h"
#include "frontend/report_sample.h"
#include "frontend/report/results_output.h"
#include "frontend/core/stats.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "platform/wince.h"
#include "support/fresh_device.h"

namespace {


using namespace batch;
using Json = nlohmann::json;

DeviceScores ReadCurrentScores() {
  handheld::DeviceHandle device = handheld::HandleForTests();
  return ReadDeviceScores(device);
}

TEST(Stats, HyperfineFieldsAndTheCoefficientOfVariation) {
  Stats s = Summarize({4, 1, 3, 2});
  EXPECT_EQ(s.count, 4u);
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  EXPECT_DOUBLE_EQ(s.median, 2.5);
  EXPECT_DOUBLE_EQ(s.min, 1);
  EXPECT_DOUBLE_EQ(s.max, 4);
  EXPECT_TRUE(s.hasStddev);
  EXPECT_NEAR(s.stddev, std::sqrt(5.0 / 3.0), 1e-12);  // sample standard deviation
  EXPECT_NEAR(s.cv, std::sqrt(5.0 / 3.0) / 2.5, 1e-12);

  Stats one = Summarize({7});
  EXPECT_DOUBLE_EQ(one.median, 7);
  EXPECT_FALSE(one.hasStddev);
  EXPECT_EQ(Summarize({}).count, 0u);
  EXPECT_DOUBLE_EQ(Summarize({5, 1, 3}).median, 3);
}

// The device's scores are read from the records; a garbled text changes nothing but the text shown.
TEST_F(FreshDevice, DeviceScoresComeFromTheRecordsNotTheTexts) {
  StoreRate(SlotRealFloat, "%.1f", {10000.0, TickUnit::Millisecond, 1, 1250000});
  StoreRate(SlotFloat, "%.3f fps", {10.0, TickUnit::Second, 80, 80000000});
  std::strcpy(ResultTable[SlotRealFloat], "12345.6");
  std::strcpy(ResultTable[SlotFloat], "garbled");

  const DeviceScores scores = ReadCurrentScores();
  EXPECT_EQ(scores.texts[SlotFloat], "garbled");
  EXPECT_EQ(LatestSequence(scores), 2u);
  BenchReport report;
  report.runs = 1;
  AddRunScores(scores, 0, &report);
  EXPECT_EQ(report.values[SlotRealFloat], std::vector<double>{10000.0});
  EXPECT_EQ(report.precise[SlotRealFloat], std::vector<double>{8000.0});
  EXPECT_EQ(report.values[SlotFloat], std::vector<double>{125.0});
  EXPECT_TRUE(report.values[SlotDisplay].empty());
  // A test's stretches (both slots are the Float test's), in the order it timed them; none of another
  // test's, none newer than the copy itself.
  const std::vector<Stretch> stretches = StretchesOf(scores, IDM_FLOAT_TEST, 0);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_EQ(stretches[0].tickMs, 1u);
  EXPECT_DOUBLE_EQ(stretches[0].preciseMs, 1.25);
  EXPECT_EQ(stretches[1].tickMs, 80u);
  EXPECT_TRUE(StretchesOf(scores, IDM_DISPLAY_TEST, 0).empty());
  EXPECT_TRUE(StretchesOf(scores, IDM_FLOAT_TEST, LatestSequence(scores)).empty());
}

// The same copy from a running device, taken on its own thread.
TEST_F(FreshDevice, DeviceScoresAreCopiedOnTheHandheldsThread) {
  handheld::DeviceOptions options;
  options.singleInstance = false;
  std::string error;
  ASSERT_TRUE(handheld::StartDevice(options, {},
                                    [] {
                                      StoreRate(SlotDisplay, "%.2f fps", {367.0, TickUnit::Second, 100, 100500000});
                                      MSG msg{};
                                      while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
                                      return 0;
                                    },
                                    &error))
      << error;
  ASSERT_TRUE(handheld::WaitIdle(5000));
  const DeviceScores scores = ReadCurrentScores();
  EXPECT_EQ(scores.texts[SlotDisplay], "3670.00 fps");
  EXPECT_EQ(scores.records[SlotDisplay].stretch.elapsedNs, 100500000u);
  EXPECT_EQ(handheld::OnDevice([] { return ResultRecords[SlotDisplay].sequence; }), 1u);
  handheld::OnDevice([] { PostQuitMessage(0); });
  EXPECT_EQ(handheld::JoinDevice(), 0);
  // With the program ended, the job runs on the calling thread.
  EXPECT_EQ(ReadCurrentScores().texts[SlotDisplay], "3670.00 fps");
}

TEST(Output, TableOfOneRunStartsEachLineWithTheSummaryText) {
  BenchReport r = SampleReport();
  r.runs = 1;
  r.values[SlotDisplay] = {200.0};
  r.precise[SlotDisplay] = {199.5};
  r.values[SlotRealFloat] = {10000.0};
  r.precise[SlotRealFloat] = {41666.7};
  EXPECT_EQ(TableText(r),
            "Results on portrait565 (1 run)\n"
            "Score (summary screen)       Precise (wall clock)\n"
            "Integer test: N/A yet\n"
            "Float test: N/A yet\n"
            "Display test: 200.00 fps      199.50 fps\n"
            "Flicker: N/A yet\n"
            "3D test: N/A yet\n"
            "Mem. and CPU score: N/A yet\n"
            "Real Float test: >10000.0    41666.7 pts\n");
}

TEST(Output, TableOfSeveralRunsAddsThePreciseMedianSpreadAndRange) {
  const std::string table = TableText(SampleReport());
  EXPECT_NE(table.find("\nScore (summary screen, last run)  Precise (wall clock): median ± CV  [min … max]\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("\nDisplay test: 200.00 fps           149.50 fps ± 47.3 %  [  99.50 …  199.50]\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("\nReal Float test: >10000.0         40833.3 pts ±  2.9 %  [40000.0 … 41666.7]\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("\nInteger test: N/A yet\n"), std::string::npos);  // no numbers, nothing after the text
  for (size_t at = 0, next; (next = table.find('\n', at)) != std::string::npos; at = next + 1) {
    // 80 columns, counting the two multi-byte symbols as one each.
    std::string line = table.substr(at, next - at);
    size_t columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
  }
}

// From 5 runs on, the interval of the median replaces the spread, with the outliers counted, and the
// CPU-time score comes second where there is one; every line keeps within 100 columns.
TEST(Output, TableOfFiveRunsOrMoreShowsTheIntervalOutliersAndCpuTime) {
  BenchReport r = SampleReport();
  r.runs = 6;
  r.warmup = 1;
  r.texts[SlotMemCpu] = ">100000.0";
  r.texts[SlotFlicker] = ">621.00 fps No Flick";
  // Sorted 100 101 102 103 104 150: the interval is x(1)..x(6), 150 lies past the high fence (107.5).
  r.precise[SlotDisplay] = {104, 100, 150, 102, 101, 103};
  r.cpu[SlotDisplay] = {110, 111, 112, 113, 114, 115};
  r.precise[SlotRealFloat] = {40000, 40100, 40200, 40300, 40400, 40500};
  r.precise[SlotMemCpu] = {11413.7, 387655.5, 400000, 410000, 420000, 430826.5};
  r.cpu[SlotMemCpu] = {390000, 391000, 392000, 393000, 394000, 395000};
  r.precise[SlotFlicker] = {1346.0, 1232.6, 1502.3, 1300, 1400, 1450};
  const std::string table = TableText(r);
  EXPECT_EQ(table,
            "Results on portrait565 (6 runs after 1 warm-up)\n"
            "Score (summary screen, last run)  Precise (wall clock): median [95 % interval]  CPU time: median\n"
            "Integer test: N/A yet\n"
            "Float test: N/A yet\n"
            "Display test: 200.00 fps            102.50 fps [ 100.00,   150.00] 1 outlier          112.50 fps\n"
            "Flicker: >621.00 fps No Flick       1373.0 fps [ 1232.6,   1502.3]\n"
            "3D test: N/A yet\n"
            "Mem. and CPU score: >100000.0     405000.0 pts [11413.7, 430826.5] 1 outlier        392500.0 pts\n"
            "Real Float test: >10000.0          40250.0 pts [40000.0,  40500.0]\n")
      << table;
  for (size_t at = 0, next; (next = table.find('\n', at)) != std::string::npos; at = next + 1) {
    std::string line = table.substr(at, next - at);
    size_t columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 100u) << line;
  }
  // Five runs: the range, and a line that says what it covers; the web page's cell is the same text.
  r.runs = 5;
  r.precise[SlotDisplay] = {104, 100, 150, 102, 101};
  const std::string five = TableText(r);
  EXPECT_NE(five.find("\nWith 5 runs an interval is the range: it holds the median with 93.8 % probability "
                      "(6 runs: 95 %).\n"),
            std::string::npos)
      << five;
  EXPECT_EQ(PreciseCell(TableRows(r)[2]), "102.00 fps [100.00, 150.00] 1 outlier");
  EXPECT_EQ(TableRows(r)[2].cpu, "112.50 fps");
  // Four runs keep the spread and the range.
  r.runs = 4;
  r.precise[SlotDisplay] = {104, 100, 150, 102};
  EXPECT_EQ(PreciseCell(TableRows(r)[2]), "103.00 fps ± 21.1 %  [100.00 … 150.00]");
}

TEST(Output, TheHeadingNamesTheVirtualClock) {
  BenchReport r = SampleReport();
  r.clock = "virtual";
  EXPECT_NE(TableText(r).find("\nScore (summary screen, last run)  Precise (virtual clock): median ± CV"),
            std::string::npos)
      << TableText(r);
}

std::vector<std::string> CsvRows(const BenchReport& report) {
  const std::string csv = CsvText(report);
  std::vector<std::string> rows;
  for (size_t at = 0, next; (next = csv.find('\n', at)) != std::string::npos; at = next + 1)
    rows.push_back(csv.substr(at, next - at));
  return rows;
}

TEST(Output, CsvHasAHeaderAndOneRowPerScoreWithItsPreciseColumn) {
  BenchReport report = SampleReport();
  report.cpu[SlotDisplay] = {98.0, 197.0};
  const std::vector<std::string> rows = CsvRows(report);
  ASSERT_EQ(rows.size(), 8u);
  // The columns of old first, in their order; the interval of the precise median and the CPU-time
  // median after them.
  EXPECT_EQ(rows[0], "device,score,line,text,count,mean,stddev,median,min,max,unit,precise,run_1,run_2,"
                     "precise_ci_low,precise_ci_high,precise_ci_coverage,cpu_median");
  EXPECT_EQ(rows[1], "portrait565,integer,Integer test: N/A yet,N/A yet,0,,,,,,fps,,,,,,,");
  EXPECT_EQ(rows[3].rfind("portrait565,display,Display test: 200.00 fps,200.00 fps,2,150,", 0), 0u) << rows[3];
  // min, max, unit, precise median, the runs; the interval (2 runs: the range, covering 50 %), the CPU.
  const std::string tail = ",100,200,fps,149.5,100,200,99.5,199.5,0.5,147.5";
  EXPECT_EQ(rows[3].substr(rows[3].size() - tail.size()), tail) << rows[3];
  const std::string realFloat = ",40000,41666.7,0.5,";  // no CPU time: an empty last column
  EXPECT_EQ(rows[7].substr(rows[7].size() - realFloat.size()), realFloat) << rows[7];
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/frontend/fixtures/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Baseline, PreciseMediansWhenBothFilesHaveThem) {
  BenchReport before = SampleReport();
  before.device = "rotated565";
  before.precise[SlotDisplay] = {49.0, 50.0, 51.0};
  Json baseline;
  std::string error;
  ASSERT_TRUE(ParseBaseline(JsonText(before), &baseline, &error)) << error;
  const std::string text = BaselineText(SampleReport(), baseline, "old.json");
  EXPECT_EQ(text.rfind("Compared with old.json (rotated565), precise medians:\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n  Display test: 2.99 x baseline (50.00 -> 149.50 fps)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  Real Float test: 1.00 x baseline (40833.3 -> 40833.3 pts)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  Integer test: no score in this run\n"), std::string::npos);
}

// A file that the program wrote before precise scores existed: tick-based medians, said in one line.
TEST(Baseline, AnOlderFileIsComparedByItsTickValues) {
  Json baseline;
  std::string error;
  ASSERT_TRUE(ParseBaseline(ReadFixture("results-before-precise.json"), &baseline, &error)) << error;
  BenchReport now = SampleReport();
  now.values[SlotInteger] = {2225.43};
  now.precise[SlotInteger] = {2230.0};
  const std::string text = BaselineText(now, baseline, "before.json");
  EXPECT_EQ(text.rfind("Compared with before.json (portrait565):\n"
                       "  The baseline has no precise scores (an older file): comparing tick-based medians.\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("\n  Integer test: 2.00 x baseline (1112.7 -> 2225.4 fps)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  Display test: 0.02 x baseline (6508.3 -> 150.0 fps)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  3D test: no score in this run\n"), std::string::npos) << text;
}

// A file of the first format (no "schema", camelCase keys, no context), as the program wrote it until
// the results document had a version: read as it is, by its precise medians.
TEST(Baseline, AFileOfTheFirstFormatIsRead) {
  Json baseline;
  std::string error;
  ASSERT_TRUE(ParseBaseline(ReadFixture("results-v1.json"), &baseline, &error)) << error;
  ASSERT_FALSE(baseline.contains("schema"));
  ASSERT_TRUE(baseline["device"].contains("xPitch"));
  BenchReport now = SampleReport();
  now.precise[SlotInteger] = {2230.0};
  const std::string text = BaselineText(now, baseline, "v1.json");
  EXPECT_EQ(text.rfind("Compared with v1.json (portrait565), precise medians:\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n  Integer test: 0.82 x baseline (2709.7 -> 2230.0 fps)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  3D test: no score in this run\n"), std::string::npos) << text;
}

// "schema" names the kind and version of a results document: another program's JSON, or a newer
// version than this program knows, is refused before the run with one line.
TEST(Baseline, AnotherKindOrANewerVersionIsRefused) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"schema": "other-tool/1", "scores": {"integer": {"median": 5}}})",
       "not a Quorvane results file (its schema is other-tool/1)"},
      {R"({"schema": 2, "scores": {"integer": {"median": 5}}})", "not a Quorvane results file (its schema is 2)"},
      {R"({"schema": "quorvane-results/3", "scores": {"integer": {"median": 5}}})",
       "written by a newer Quorvane (quorvane-results/3); this one reads quorvane-results/2 and older files"},
      {R"({"schema": "x\u001b[2J"})", "not a Quorvane results file (its schema is x\\x1b[2J)"},
  };
  for (const auto& c : cases) {
    Json v;
    std::string error;
    EXPECT_FALSE(ParseBaseline(c.text, &v, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  Json v;
  std::string error;
  EXPECT_TRUE(ParseBaseline(JsonText(SampleReport()), &v, &error)) << error;
  EXPECT_EQ(v["schema"], "quorvane-results/2");
}

TEST(Baseline, MalformedFilesAreRefusedWithTheirLine) {
  Json v;
  std::string error;
  EXPECT_FALSE(ParseBaseline("{\n\"a\": 1,\n}", &v, &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  EXPECT_FALSE(ParseBaseline("[1] 2", &v, &error));
  EXPECT_FALSE(ParseBaseline("\"open", &v, &error));
  EXPECT_FALSE(ParseBaseline("[1, 2]", &v, &error));
  EXPECT_EQ(error, "not a results object");
  // Deep nesting is read without recursion and refused for what it is.
  EXPECT_FALSE(ParseBaseline(std::string(100000, '[') + std::string(100000, ']'), &v, &error));
  EXPECT_EQ(error, "not a results object");
  // What the library read last is echoed escaped and cut, not megabytes of it.
  EXPECT_FALSE(ParseBaseline("{\"a\": \"" + std::string(1 << 20, 'x') + "\x1b", &v, &error));
  EXPECT_LT(error.size(), 300u) << error;
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
  // Numbers beyond a double are refused as the file's fault, also when they fill megabytes.
  for (const std::string& number : {std::string("1e999999999"), std::string(3 << 20, '9'), std::string("-1e400")}) {
    EXPECT_FALSE(ParseBaseline("{\"scores\": " + number + "}", &v, &error)) << number.substr(0, 20);
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
  }
  EXPECT_TRUE(ParseBaseline(R"({"s": "a\"\\\u00e9\n", "n": -1.5e2, "scores": {"integer": {"median": 1}}})", &v, &error))
      << error;
  EXPECT_EQ(v["s"], "a\"\\\xc3\xa9\n");
}

// A file with no score to compare with is refused before the run: the whole bench for nothing else.
TEST(Baseline, AFileThatHoldsNoResultsIsRefused) {
  const char* refused[] = {
      "{}",
      R"({"scores": {}})",
      R"({"scores": []})",
      R"({"scores": {"integer": {"median": "fast"}, "display": {"precise": {"median": null}}}})",
      R"({"scores": {"sprites": {"median": 100}}})",  // no score of ours
      R"({"results": {"integer": "100 fps"}})",      // texts only
      // Precise values in the file, so those are compared: a tick-based median alone is not one.
      R"({"scores": {"integer": {"median": 5, "precise": {"values": []}}}})",
  };
  for (const char* text : refused) {
    Json v;
    std::string error;
    EXPECT_FALSE(ParseBaseline(text, &v, &error)) << text;
    EXPECT_EQ(error, "it holds no results (no score with a median)") << text;
  }
  for (const char* text : {R"({"scores": {"integer": {"median": 5}}})", R"({"scores": {"3d": {"precise": {"median": 0}}}})"}) {
    Json v;
    std::string error;
    EXPECT_TRUE(ParseBaseline(text, &v, &error)) << text << ": " << error;
  }
}

// Any finite median shows as it is, and so does the ratio: scientific notation past 1e15, or where the
// decimals would show nothing; the quotient never overflows to "inf" nor falls to 0.
TEST(Baseline, AnyFiniteMedianAndRatioShowAsTheyAre) {
  struct Case {
    const char* median;
    const char* line;
  };
  const Case cases[] = {
      {"1e300", "Display test: 1.4950e-298 x baseline (1.0000e+300 -> 149.5 fps)"},
      {"1.7976931348623157e308", "Display test: 8.3162e-307 x baseline (1.7977e+308 -> 149.5 fps)"},
      {"5e-324", "Display test: 3.0259e+325 x baseline (4.9407e-324 -> 149.50 fps)"},
      {"1e-7", "Display test: 1495000000.00 x baseline (1.0000e-07 -> 149.50 fps)"},
      {"1e15", "Display test: 1.4950e-13 x baseline (1.0000e+15 -> 149.5 fps)"},
      {"999999999999999", "Display test: 1.4950e-13 x baseline (999999999999999.0 -> 149.5 fps)"},
      {"0.5", "Display test: 299.00 x baseline (0.50 -> 149.50 fps)"},
      {"150", "Display test: 1.00 x baseline (150.00 -> 149.50 fps)"},
      {"-3", "Display test: 149.50 fps (baseline -3.00)"},
  };
  for (const Case& c : cases) {
    Json baseline;
    std::string error;
    ASSERT_TRUE(ParseBaseline(std::string(R"({"scores": {"display": {"precise": {"median": )") + c.median + "}}}}",
                              &baseline, &error))
        << error;
    const std::string text = BaselineText(SampleReport(), baseline, "b.json");
    EXPECT_NE(text.find(std::string("\n  ") + c.line + "\n"), std::string::npos) << c.median << ":\n" << text;
  }
}

// Texts of the file's own reach the comparison escaped and cut: a device name holding a NUL or an
// escape sequence can neither end the text early nor act on the terminal.
TEST(Baseline, TheFilesTextsAreEscaped) {
  BenchReport before = SampleReport();
  before.device = std::string("evil\0\x1b[2J", 9) + std::string(1000, 'd');
  Json baseline;
  std::string error;
  ASSERT_TRUE(ParseBaseline(JsonText(before), &baseline, &error)) << error;
  const std::string text = BaselineText(SampleReport(), baseline, "old.json");
  EXPECT_EQ(text.rfind("Compared with old.json (evil\\x00\\x1b[2Jddd", 0), 0u) << text;
  EXPECT_NE(text.find("dd...), precise medians:\n"), std::string::npos) << text;
  EXPECT_LT(text.find('\n'), 100u) << text;
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + kResultSlots) << text;
}

}  // namespace
