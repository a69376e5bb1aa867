// Scores, statistics and the three output shapes of a bench run.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/batch/json.h"
#include "frontend/batch/results_output.h"
#include "frontend/batch/stats.h"

namespace {

using namespace batch;

TEST(Stats, ScoreNumberReadsTheLeadingDecimal) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  const Case cases[] = {{"123.45 fps", 123.45},       {"0.500 fps", 0.5},  {"12.00 fps Flickers", 12.0},
                        {"7.10 fps No Flick", 7.1},    {"400.0", 400.0}, {">251000.0 fps", 251000.0},    {"N/A yet", std::nullopt},
                        {"", std::nullopt},            {"inf fps", std::nullopt}, {"nan", std::nullopt},
                        {"fps 12", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ScoreNumber(c.text), c.number) << c.text;
}

TEST(Stats, HyperfineFields) {
  Stats s = Summarize({4, 1, 3, 2});
  EXPECT_EQ(s.count, 4u);
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  EXPECT_DOUBLE_EQ(s.median, 2.5);
  EXPECT_DOUBLE_EQ(s.min, 1);
  EXPECT_DOUBLE_EQ(s.max, 4);
  EXPECT_TRUE(s.hasStddev);
  EXPECT_NEAR(s.stddev, std::sqrt(5.0 / 3.0), 1e-12);  // sample standard deviation

  Stats one = Summarize({7});
  EXPECT_DOUBLE_EQ(one.median, 7);
  EXPECT_FALSE(one.hasStddev);
  EXPECT_EQ(Summarize({}).count, 0u);
  EXPECT_DOUBLE_EQ(Summarize({5, 1, 3}).median, 3);
}

BenchReport SampleReport() {
  BenchReport r;
  r.version = "2.0.0";
  r.device = "portrait565";
  r.xPitch = 2;
  r.yPitch = 480;
  r.formatFlags = 0x80;
  r.clock = "real";
  r.runs = 2;
  r.tests = {"display", "summary"};
  r.texts = {"200.00 fps", "N/A yet", "N/A yet", "N/A yet", "N/A yet", "N/A yet", "N/A yet"};
  r.values[0] = {100.0, 200.0};
  r.timings["display"] = {{{1835, 1835.25}}, {{1835, 1834.5}}};
  r.timings["summary"] = {{}, {}};
  r.missingFiles = {"\\Program Files\\Quorvane\\bull.3ds"};
  return r;
}

TEST(Output, TableHasTheSevenSummaryLinesInOrder) {
  BenchReport r = SampleReport();
  r.runs = 1;
  r.values[0] = {200.0};
  std::string table = TableText(r);
  EXPECT_EQ(table,
            "Results on portrait565 (1 run)\n"
            "Integer test: N/A yet\n"
            "Float test: N/A yet\n"
            "Display test: 200.00 fps\n"
            "Flicker: N/A yet\n"
            "3D test: N/A yet\n"
            "Mem. and CPU score: N/A yet\n"
            "Real Float test: N/A yet\n");
}

TEST(Output, TableWithRunsAddsStatisticsAfterTheExactText) {
  std::string table = TableText(SampleReport());
  EXPECT_NE(table.find("\nDisplay test: 200.00 fps"), std::string::npos);
  EXPECT_NE(table.find("median 150.00  min 100.00  max 200.00  stddev 70.711\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\nInteger test: N/A yet\n"), std::string::npos);  // no numbers, no statistics
}

TEST(Output, JsonReadsBackWithTheDocumentedKeys) {
  std::string text = JsonText(SampleReport());
  JsonValue root;
  std::string error;
  ASSERT_TRUE(ParseJson(text, &root, &error)) << error << "\n" << text;
  const JsonValue* results = root.Find("results");
  ASSERT_TRUE(results);
  std::vector<std::string> keys = results->keys;
  EXPECT_EQ(keys, (std::vector<std::string>{"display", "float", "integer", "flicker", "3d", "mem_cpu", "real_float"}));
  EXPECT_EQ(results->Find("display")->text, "200.00 fps");
  EXPECT_EQ(root.Find("device")->Find("name")->text, "portrait565");
  const JsonValue* display = root.Find("scores")->Find("display");
  EXPECT_EQ(display->Find("line")->text, "Display test: 200.00 fps");
  EXPECT_EQ(display->Find("values")->items.size(), 2u);
  for (const char* field : {"mean", "stddev", "median", "min", "max"})
    EXPECT_EQ(display->Find(field)->kind, JsonValue::Number) << field;
  EXPECT_DOUBLE_EQ(display->Find("mean")->number, 150.0);
  EXPECT_EQ(root.Find("scores")->Find("3d")->Find("mean")->kind, JsonValue::Null);
  const JsonValue* stretch = &root.Find("timings")->Find("display")->items[0].items[0];
  EXPECT_EQ(stretch->Find("tick_ms")->number, 1835);
  EXPECT_DOUBLE_EQ(stretch->Find("precise_ms")->number, 1835.25);
  EXPECT_EQ(root.Find("missing_files")->items[0].text, "\\Program Files\\Quorvane\\bull.3ds");
}

TEST(Output, CsvHasAHeaderAndOneRowPerScore) {
  std::string csv = CsvText(SampleReport());
  std::vector<std::string> rows;
  for (size_t at = 0, next; (next = csv.find('\n', at)) != std::string::npos; at = next + 1)
    rows.push_back(csv.substr(at, next - at));
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], "device,score,line,text,count,mean,stddev,median,min,max,run_1,run_2");
  EXPECT_EQ(rows[1], "portrait565,integer,Integer test: N/A yet,N/A yet,0,,,,,,,");
  EXPECT_EQ(rows[3].rfind("portrait565,display,Display test: 200.00 fps,200.00 fps,2,150,", 0), 0u) << rows[3];
  EXPECT_EQ(rows[3].substr(rows[3].size() - 8), ",100,200");
}

TEST(Output, BaselineRatios) {
  JsonValue baseline;
  std::string error;
  ASSERT_TRUE(ParseJson(R"({"device": {"name": "rotated565"}, "scores": {"display": {"mean": 75}},
                           "results": {"float": "2.000 fps"}})",
                        &baseline, &error))
      << error;
  BenchReport r = SampleReport();
  r.values[1] = {3.0, 3.0};
  r.texts[1] = "3.000 fps";
  std::string text = BaselineText(r, baseline, "old.json");
  EXPECT_NE(text.find("Compared with old.json (rotated565):\n"), std::string::npos);
  EXPECT_NE(text.find("  Display test: 2.00 x baseline (75.00 -> 150.00)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Float test: 1.50 x baseline (2.000 -> 3.000)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Integer test: no score in this run\n"), std::string::npos);
}

TEST(Output, PairReadingsUsesTheMonotonicClock) {
  std::vector<handheld::TickReading> readings = {{0xFFFFFFF0u, 1000000}, {0x10, 33500000}, {50, 40000000}};
  std::vector<Stretch> s = PairReadings(readings);
  ASSERT_EQ(s.size(), 1u);  // the odd last reading has no partner
  EXPECT_EQ(s[0].tickMs, 32u);  // across the tick counter's wrap
  EXPECT_DOUBLE_EQ(s[0].preciseMs, 32.5);
}

TEST(Json, RejectsMalformedTextWithItsLine) {
  JsonValue v;
  std::string error;
  EXPECT_FALSE(ParseJson("{\n\"a\": 1,\n}", &v, &error));
  EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
  EXPECT_FALSE(ParseJson("[1] 2", &v, &error));
  EXPECT_FALSE(ParseJson("\"open", &v, &error));
  EXPECT_FALSE(ParseJson(std::string(1000, '['), &v, &error));  // too deep, refused without recursion blow-up
  EXPECT_TRUE(ParseJson(R"({"s": "a\"\\\u00e9\n", "n": -1.5e2, "t": true, "z": null})", &v, &error)) << error;
  EXPECT_EQ(v.Find("s")->text, "a\"\\\xc3\xa9\n");
  EXPECT_EQ(v.Find("n")->number, -150);
  EXPECT_EQ(JsonString("a\"b\\\x01"), "\"a\\\"b\\\\\\u0001\"");
  EXPECT_EQ(JsonNumber(0.1), "0.1");
  EXPECT_EQ(JsonNumber(INFINITY), "null");
}

}  // namespace
