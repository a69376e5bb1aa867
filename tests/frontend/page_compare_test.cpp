// The page's comparison of two runs (qv_compare): verdicts of the program's statistics on a run
// against itself, slowed down and sped up; the one line for a document that cannot be compared; an
// older file compared by its tick-based values; a score neither run has; the contexts that differ; a
// hand-edited value.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "frontend/web/page_compare.h"

namespace {

using Json = nlohmann::json;

// A results document with five runs of the Display test and of the Float test, each value scaled
// by `factor`; `precise` false writes an older file's shape (tick-based values only).
std::string Document(double factor, bool precise = true, const char* device = "portrait565") {
  const std::vector<double> display = {5100, 5180, 5230, 5275, 5330};
  const std::vector<double> floats = {212, 214, 215, 217, 219};
  Json scores;
  for (const auto& [key, values] : {std::pair{"display", display}, std::pair{"float", floats}}) {
    Json scaled = Json::array();
    for (double v : values) scaled.push_back(v * factor);
    scores[key] = precise ? Json{{"values", {1, 2, 3, 4, 5}}, {"precise", {{"values", scaled}, {"median", 1}}}}
                          : Json{{"values", scaled}, {"median", 1}};
  }
  Json doc = {{"device", {{"name", device}}}, {"context", {{"front_end", "web"}}}, {"scores", scores}};
  if (precise) doc["schema"] = "quorvane-results/2";
  return doc.dump();
}

Json Compare(const std::string& base, const std::string& other) {
  return Json::parse(webpage::ComparePage(base, other, 2.0));
}

const Json& Row(const Json& out, const char* key) {
  for (const Json& row : out["rows"])
    if (row["key"] == key) return row;
  static const Json none;
  return none;
}

TEST(PageCompare, VerdictsOfTheProgramsStatistics) {
  struct Case {
    double factor;
    const char* verdict;
  };
  for (const Case& c : {Case{1.0, "no significant change"}, Case{0.8, "slower"}, Case{1.25, "faster"}}) {
    SCOPED_TRACE(c.factor);
    const Json out = Compare(Document(1.0), Document(c.factor));
    ASSERT_TRUE(out["ok"]);
    EXPECT_EQ(out["basis"], "precise");
    ASSERT_EQ(out["rows"].size(), 7u);
    const Json& display = Row(out, "display");
    EXPECT_EQ(display["verdict"].get<std::string>().rfind(c.verdict, 0), 0u) << display["verdict"];
    EXPECT_EQ(display["label"], "Display test");
    EXPECT_EQ(display["base_runs"], 5);
    EXPECT_DOUBLE_EQ(display["ratio"].get<double>(), c.factor);
    EXPECT_LE(display["low"].get<double>(), c.factor);
    EXPECT_GE(display["high"].get<double>(), c.factor);
    EXPECT_EQ(Row(out, "float")["verdict"].get<std::string>().rfind(c.verdict, 0), 0u);
    // The 3D test ran in neither document.
    EXPECT_EQ(Row(out, "3d")["verdict"], "not in either file");
    EXPECT_FALSE(Row(out, "3d").contains("ratio"));
  }
  EXPECT_EQ(Row(Compare(Document(1.0), Document(0.8)), "display")["text"], "0.80");
}

TEST(PageCompare, DocumentsThatCannotBeCompared) {
  struct Case {
    std::string base, other, document, error;
  };
  const Case cases[] = {
      {"not json", Document(1), "base", "parse error at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'"},
      {Document(1), "{\"name\": \"other\", \"scores\": {}}", "other", "it holds no results (no score with a median)"},
      {Document(1), "{\"schema\": \"pyperf/1\"}", "other", "not a Quorvane results file (its schema is pyperf/1)"},
      {Document(1), "[1, 2]", "other", "not a results object"},
      {Document(1), "{\"scores\": 1e999}", "other", "number overflow parsing '1e999'"},
      {Document(1), std::string("\x89PNG\r\n\x1a\n", 8), "other",
       "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '\\x89'"},
  };
  for (const Case& c : cases) {
    const Json out = Compare(c.base, c.other);
    EXPECT_FALSE(out["ok"]);
    EXPECT_EQ(out["document"], c.document);
    EXPECT_EQ(out["error"], c.error);
  }
}

TEST(PageCompare, OlderFileByTickValuesAndContextsThatDiffer) {
  const Json out = Compare(Document(1.0, false, "landscape565"), Document(0.8));
  ASSERT_TRUE(out["ok"]);
  EXPECT_EQ(out["basis"], "tick");
  // The newer document's tick values are 1..5 against 5100..5330: far slower.
  EXPECT_EQ(Row(out, "display")["verdict"].get<std::string>().rfind("slower", 0), 0u);
  EXPECT_EQ(out["differences"], Json({"Display profile: landscape565 / portrait565"}));
}

TEST(PageCompare, HandEditedValuesRefuseTheDocument) {
  for (const Json& bad : {Json(-5), Json("fast")}) {
    Json edited = Json::parse(Document(1.0));
    edited["scores"]["display"]["precise"]["values"][2] = bad;
    const Json out = Compare(Document(1.0), edited.dump());
    EXPECT_FALSE(out["ok"]);
    EXPECT_EQ(out["document"], "other");
    EXPECT_NE(out["error"].get<std::string>().find("display"), std::string::npos) << out["error"];
  }
}

}  // namespace
