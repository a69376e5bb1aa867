// The comparison of results: the verdicts --baseline gives where the file holds its runs, the note
// where there are too few, and the escaping that keeps a file's texts out of the report's markup.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "frontend/report/html_report.h"
#include "frontend/report/results_output.h"
#include "report_sample.h"

namespace {

using namespace batch;

// A baseline whose Display test ran 6 times at `fps`, and a report of 6 runs at `now`.
struct Pair {
  BenchReport report = SampleReport();
  nlohmann::json baseline;
  Pair(double fps, double now) {
    BenchReport before = SampleReport();
    for (BenchReport* r : {&before, &report}) r->precise = {};  // the Display test alone
    before.precise[SlotDisplay] = {fps * 0.995, fps, fps * 1.005, fps * 0.999, fps * 1.001, fps * 1.002};
    std::string error;
    EXPECT_TRUE(ParseBaseline(JsonText(before), &baseline, &error)) << error;
    report.precise[SlotDisplay] = {now * 0.995, now, now * 1.005, now * 0.999, now * 1.001, now * 1.002};
  }
};

TEST(BaselineVerdicts, TheRunsOfBothSidesGiveTheVerdict) {
  const struct {
    double now;
    const char* verdict;
    bool slower;
  } cases[] = {{100, "no significant change", false}, {80, "slower", true}, {125, "faster", false}, {101, "no change within noise", false}};
  for (const auto& c : cases) {
    const Pair pair(100, c.now);
    const std::string text = BaselineText(pair.report, pair.baseline, "old.json", 2);
    const size_t line = text.find("\n  Display test: ");
    ASSERT_NE(line, std::string::npos) << text;
    const std::string row = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    EXPECT_NE(row.find(std::string("] ") + c.verdict + " (p"), std::string::npos) << row;
    EXPECT_EQ(BaselineSlower(pair.report, pair.baseline, 2), c.slower) << row;
    EXPECT_EQ(BaselineNote(pair.report, pair.baseline), "") << c.now;
  }
}

TEST(BaselineVerdicts, TooFewRunsSayHowMany) {
  Pair pair(100, 80);
  pair.report.precise[SlotDisplay].resize(2);
  EXPECT_EQ(BaselineNote(pair.report, pair.baseline),
            "  No verdicts: the baseline has 6 runs and this run 2; the U test needs 4 on each side.\n");
  EXPECT_FALSE(BaselineSlower(pair.report, pair.baseline, 2));
}

TEST(HtmlReport, AFilesTextsCannotEndTheScriptOrStartMarkup) {
  EXPECT_EQ(ScriptSafeJson(R"({"name":"</script><b>&'"})"), R"({"name":"\u003c/script\u003e\u003cb\u003e\u0026'"})");
  EXPECT_EQ(ScriptSafeJson("\"a\xe2\x80\xa8" "b\xe2\x80\xa9\""), "\"a\\u2028b\\u2029\"");
  EXPECT_EQ(ScriptSafeJson("\"\xe2\x82\xac\""), "\"\xe2\x82\xac\"");  // other characters stay
  EXPECT_EQ(HtmlEscape("<a href='x'>\"&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
}

}  // namespace
