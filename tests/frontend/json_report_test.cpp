// The results document (`--json`, "quorvane-results/2"): every key and its type, the interval and
// outliers of a precise score against hand-computed values, the CPU-time block or its note, and the
// warnings, in the JSON and as printed after the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/report/results_output.h"
#include "frontend/report_sample.h"

namespace {

using namespace batch;
using Json = nlohmann::json;

// The sample with every optional part: CPU times for display, frames, dumps, hashes.
BenchReport FullReport() {
  // Starts from SampleReport() and adds to it, so the parts set here are the ones in which the two
  // reports differ. Tests that use both rely on the sample having two runs.
  BenchReport r = SampleReport();
  // One CPU score per run. The other slots keep what the sample gave them, which is how the table
  // below can expect a null cpu and a note for float.
  r.cpu[SlotDisplay] = {98.0, 197.0};
  // The indices are the run, then the timed stretch within it. Run 0 alone gets a CPU time here,
  // so one document shows both a number (display/0/0) and a null (display/1/0).
  r.timings["display"][0][0].cpuMs = 1830.0;
  // One list of frame times in milliseconds per run. The first run has three gaps of 10 ms, giving
  // a median of 10 and 1000 / 10 = 100 fps; the second has a single frame and therefore no gap to
  // measure.
  r.frameTimes["display"] = {{0, 10, 20, 30}, {5}};
  r.dumped = true;
  r.dumpFrames = 119;
  r.dumpWaits = 2;
  r.dumpWaitMs = 1.5;
  r.hashed = true;
  // Small values on purpose of the check below: 1 must come out as sixteen digits, so lost zero
  // padding would show.
  r.frameHashes["display"] = {1, 2};
  return r;
}

// Number takes integers and fractions alike, while Whole demands that the value was written as an
// integer, so 2.0 fails it. Null means the key is there with a null value; Absent means there is
// no such key.
enum class Kind { String, Number, Whole, Bool, Array, Object, Null, Absent };

// Looks up a JSON pointer such as /timings/display/0/0/cpu_ms, where a numeric part indexes an
// array, and tells whether what it finds is of the given kind.
bool HasKind(const Json& root, const std::string& pointer, Kind kind) {
  const Json::json_pointer at(pointer);
  // This has to come before at(), which throws for a path that does not exist. A missing key thus
  // becomes an ordinary false, or true when Absent was asked for.
  if (!root.contains(at)) return kind == Kind::Absent;
  const Json& v = root.at(at);
  switch (kind) {
    case Kind::String: return v.is_string();
    case Kind::Number: return v.is_number();
    case Kind::Whole: return v.is_number_integer();
    case Kind::Bool: return v.is_boolean();
    case Kind::Array: return v.is_array();
    case Kind::Object: return v.is_object();
    case Kind::Null: return v.is_null();
    // Reached when the key exists, since a missing one returned above, so a key that should be
    // absent fails here.
    case Kind::Absent: return false;
  }
  return false;
}

// Checks types through one table of pointers and leaves the values to the next test. A new key in
// the document needs a row here, and a new top-level key also a place in the ordered list further
// down, which is compared as a whole.
TEST(Json, EveryKeyHasItsType) {
  const Json root = Json::parse(JsonText(FullReport()));
  using K = Kind;
  const struct {
    const char* pointer;
    Kind kind;
  } keys[] = {
      {"/schema", K::String}, {"/version", K::String},
      {"/context/front_end", K::String}, {"/context/user_agent", K::String}, {"/context/date_utc", K::String},
      {"/context/program/version", K::String}, {"/context/program/commit", K::String},
      {"/context/program/describe", K::String}, {"/context/program/build_type", K::String},
      {"/context/program/compiler", K::String}, {"/context/program/flags", K::String},
      {"/context/program/sanitizers", K::Array}, {"/context/program/optimised", K::Bool},
      {"/context/host/os", K::String}, {"/context/host/kernel", K::String}, {"/context/host/arch", K::String},
      {"/context/host/cpu_model", K::String}, {"/context/host/logical_cores", K::Whole},
      {"/context/host/memory_bytes", K::Null}, {"/context/host/governor", K::String},
      {"/context/host/virtualization", K::String}, {"/context/host/virtualization_hints", K::Array},
      {"/context/run/load_at_start", K::Null}, {"/context/run/load_at_end", K::Null},
      {"/context/run/memory_available_bytes", K::Null}, {"/context/run/throttles", K::Null},
      {"/context/run/busy_processes", K::Array},
      {"/context/display_profile", K::String}, {"/context/clock", K::String},
      {"/device/name", K::String}, {"/device/x_pitch", K::Whole}, {"/device/y_pitch", K::Whole},
      {"/device/format", K::String},
      {"/clock", K::String}, {"/runs", K::Whole}, {"/warmup", K::Whole}, {"/tests", K::Array},
      {"/results/display", K::String}, {"/results/real_float", K::String},
      {"/scores/display/line", K::String}, {"/scores/display/unit", K::String}, {"/scores/display/test", K::String},
      {"/scores/display/values", K::Array}, {"/scores/display/mean", K::Number},
      {"/scores/display/stddev", K::Number}, {"/scores/display/median", K::Number},
      {"/scores/display/min", K::Number}, {"/scores/display/max", K::Number},
      {"/scores/display/precise/values", K::Array}, {"/scores/display/precise/median", K::Number},
      {"/scores/display/precise/ci/low", K::Number}, {"/scores/display/precise/ci/high", K::Number},
      {"/scores/display/precise/ci/level", K::Number}, {"/scores/display/precise/ci/coverage", K::Number},
      {"/scores/display/precise/ci/reached", K::Bool},
      {"/scores/display/precise/outliers", K::Null},  // two runs: too few for quartiles
      {"/scores/display/cpu/values", K::Array}, {"/scores/display/cpu/median", K::Number},
      {"/scores/display/cpu/ci/reached", K::Bool}, {"/scores/display/cpu_note", K::Absent},
      {"/scores/float/cpu", K::Null}, {"/scores/float/cpu_note", K::String},
      // A score no test wrote: empty values and nulls.
      {"/scores/3d/values", K::Array}, {"/scores/3d/mean", K::Null}, {"/scores/3d/stddev", K::Null},
      {"/scores/3d/precise/median", K::Null}, {"/scores/3d/precise/ci", K::Null},
      {"/scores/3d/precise/outliers", K::Null}, {"/scores/3d/cpu", K::Null},
      {"/timings/display/0/0/tick_ms", K::Whole}, {"/timings/display/0/0/precise_ms", K::Number},
      {"/timings/display/0/0/cpu_ms", K::Number}, {"/timings/display/1/0/cpu_ms", K::Null},
      {"/frames/display/0/run", K::Whole}, {"/frames/display/0/count", K::Whole},
      {"/frames/display/0/at_ms", K::Array}, {"/frames/display/0/median_ms", K::Number},
      {"/frames/display/0/p99_ms", K::Number}, {"/frames/display/0/worst_ms", K::Number},
      {"/frames/display/0/low_1pct_fps", K::Number},
      {"/frames/display/1/median_ms", K::Null}, {"/frames/display/1/low_1pct_fps", K::Null},  // one frame
      {"/frames/float", K::Absent},
      {"/warnings/0/scores", K::Array}, {"/warnings/0/cause", K::String}, {"/warnings/0/text", K::String},
      {"/missing_files/0", K::String}, {"/device_file_problems/0/path", K::String},
      {"/device_file_problems/0/problem", K::String},
      {"/frame_dumps/frames", K::Whole}, {"/frame_dumps/waits", K::Whole}, {"/frame_dumps/wait_ms", K::Number},
      {"/frame_hashes/display/0", K::String}, {"/frame_hashes/summary", K::Array},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run names every wrong
  // key. The message prints the value found, or "(absent)" as the default when the pointer leads
  // nowhere.
  for (const auto& key : keys) {
    EXPECT_TRUE(HasKind(root, key.pointer, key.kind))
        << key.pointer << ": " << root.value(Json::json_pointer(key.pointer), Json("(absent)")).dump();
  }

  // The document's own keys, in order: the kind and version first.
  std::vector<std::string> top;
  // Json keeps an object's keys sorted by name, which would hide the order they were written in.
  // ordered_json keeps the order of the text, so the document is parsed a second time with it.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(JsonText(FullReport()));
  for (const auto& item : ordered.items()) top.push_back(item.key());
  EXPECT_EQ(top, (std::vector<std::string>{"schema", "version", "context", "device", "clock", "runs", "warmup", "tests",
                                           "results", "scores", "timings", "frames", "warnings", "missing_files",
                                           "device_file_problems", "frame_dumps", "frame_hashes"}));
  EXPECT_EQ(root["schema"], "quorvane-results/2");
  // Without dumps or hashes asked for, neither key is there.
  const Json plain = Json::parse(JsonText(SampleReport()));
  EXPECT_FALSE(plain.contains("frame_dumps"));
  EXPECT_FALSE(plain.contains("frame_hashes"));
}

// Compares values rather than types. Most lookups use the sorted Json, whose objects compare equal
// whatever order their keys were written in; the ordered parse serves the check of the score
// names.
TEST(Json, ValuesOfEachPart) {
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(JsonText(FullReport()));
  std::vector<std::string> keys;
  for (const auto& item : ordered["results"].items()) keys.push_back(item.key());
  const Json root = Json::parse(JsonText(FullReport()));
  // The order of the scores as written. A sorted object would put "3d" first, so this list cannot
  // be checked against root.
  EXPECT_EQ(keys, (std::vector<std::string>{"display", "float", "integer", "flicker", "3d", "mem_cpu", "real_float"}));
  EXPECT_EQ(root["results"]["display"], "200.00 fps");
  // The pitches are steps in bytes: a 5-6-5 pixel takes 2, and a row of 240 pixels takes 240 * 2 =
  // 480.
  EXPECT_EQ(root["device"], Json({{"name", "portrait565"}, {"x_pitch", 2}, {"y_pitch", 480}, {"format", "5-6-5"}}));
  EXPECT_EQ(root["context"]["display_profile"], "portrait565");
  EXPECT_EQ(root["context"]["clock"], "real");
  EXPECT_EQ(root["context"]["front_end"], "native");
  EXPECT_EQ(root["context"]["host"]["logical_cores"], 2);

  const Json& display = root["scores"]["display"];
  EXPECT_EQ(display["line"], "Display test: 200.00 fps");
  EXPECT_EQ(display["unit"], "fps");
  // These are the scores from whole ticks; the precise ones below come from finer times and differ
  // slightly (100 against 99.5). The mean of 150 belongs to this list, the median of 149.5 = (99.5
  // + 199.5) / 2 to the other.
  EXPECT_EQ(display["values"], Json::array({100.0, 200.0}));
  EXPECT_EQ(display["mean"], 150.0);
  EXPECT_EQ(display["precise"]["values"], Json::array({99.5, 199.5}));
  EXPECT_DOUBLE_EQ(display["precise"]["median"].get<double>(), 149.5);
  // Two runs: the interval is min..max, which holds the median with probability 1 - 2 / 4.
  EXPECT_EQ(display["precise"]["ci"], Json({{"low", 99.5}, {"high", 199.5}, {"level", 0.95}, {"coverage", 0.5},
                                            {"reached", false}}));
  EXPECT_EQ(display["cpu"]["values"], Json::array({98.0, 197.0}));
  // Each score names its test: Real Float is the Float test's, Mem. and CPU the 3D test's.
  EXPECT_EQ(root["scores"]["real_float"]["test"], "float");
  EXPECT_EQ(root["scores"]["mem_cpu"]["test"], "3d");
  // A 0-tick stretch: finite, positive numbers on both sides.
  const Json& realFloat = root["scores"]["real_float"];
  EXPECT_EQ(realFloat["unit"], "pts");
  EXPECT_EQ(realFloat["values"], Json::array({10000.0, 10000.0}));
  // Also guards against infinity: the library writes a non-finite number as null, and
  // get<double>() on a null throws.
  EXPECT_GT(realFloat["precise"]["min"].get<double>(), 0);

  const Json& stretch = root["timings"]["display"][0][0];
  // The same stretch on two clocks: 1835 whole ticks and 1835.25 ms. Type and value both matter,
  // as the tick count must stay an integer.
  EXPECT_EQ(stretch["tick_ms"], 1835);
  EXPECT_DOUBLE_EQ(stretch["precise_ms"].get<double>(), 1835.25);
  EXPECT_EQ(stretch["cpu_ms"], 1830.0);
  EXPECT_EQ(root["timings"]["float"][1][0]["tick_ms"], 0);
  // A test with no timed stretches still has one entry per run, here two empty arrays, so a run's
  // index means the same for each test.
  EXPECT_EQ(root["timings"]["summary"], Json::array({Json::array(), Json::array()}));
  // Frames every 10 ms (frame_stats_test.cpp works through harder cases).
  EXPECT_EQ(root["frames"]["display"][0],
            Json({{"run", 1}, {"count", 4}, {"at_ms", {0, 10, 20, 30}}, {"median_ms", 10.0}, {"p99_ms", 10.0},
                  {"worst_ms", 10.0}, {"low_1pct_fps", 100.0}}));
  EXPECT_EQ(root["frames"]["display"][1]["count"], 1);
  EXPECT_EQ(root["missing_files"][0], "\\Program Files\\Quorvane\\bull.3ds");
  EXPECT_EQ(root["device_file_problems"][0]["path"], "\\Program Files\\Quorvane\\bull.3ds");
  EXPECT_EQ(root["device_file_problems"][0]["problem"], "was missing (created empty)");
  EXPECT_EQ(root["frame_dumps"], Json({{"frames", 119}, {"waits", 2}, {"wait_ms", 1.5}}));
  // Hashes are written as strings of sixteen hexadecimal digits. As JSON numbers, large 64-bit
  // values would lose digits in readers that hold numbers as doubles, which are exact only up to
  // 2^53.
  EXPECT_EQ(root["frame_hashes"]["display"], Json::array({"0000000000000001", "0000000000000002"}));
  // With hashes on, a test that has none gets an empty array, unlike "frames", where the float key
  // is left out.
  EXPECT_EQ(root["frame_hashes"]["float"], Json::array());
}

// Six runs with one far off, worked by hand: the sign-test interval of the median is x(1)..x(6)
// (k = 1: coverage 1 - 2 / 64 = 0.96875; k = 2 would give 1 - 2 · 7 / 64 = 0.78); the type-7 quartiles
// are 101 + 0.25 = 101.25 and 103 + 0.75 = 103.75, the fences 101.25 - 3.75 and 103.75 + 3.75.
TEST(Json, IntervalAndOutliersOfSixRuns) {
  BenchReport r = SampleReport();
  r.runs = 6;
  // Out of order on purpose of the check: the interval and the quartiles are right only if the
  // values are sorted first, to 100, 101, 102, 103, 104, 150.
  r.precise[SlotDisplay] = {104, 100, 150, 102, 101, 103};
  const Json precise = Json::parse(JsonText(r))["scores"]["display"]["precise"];
  EXPECT_EQ(precise["ci"], Json({{"low", 100.0}, {"high", 150.0}, {"level", 0.95}, {"coverage", 0.96875},
                                 {"reached", true}}));
  EXPECT_EQ(precise["outliers"], Json({{"count", 1}, {"values", {150.0}}, {"low_fence", 97.5}, {"high_fence", 107.5}}));
  // Four values are enough for quartiles: 100.75 and 102.25, a spread of 1.5, so the fences lie
  // 1.5 * 1.5 = 2.25 outside them, at 98.5 and 104.5. With no outlier the object is still written,
  // with a count of 0 and an empty list.
  r.precise[SlotDisplay] = {100, 101, 102, 103};
  EXPECT_EQ(Json::parse(JsonText(r))["scores"]["display"]["precise"]["outliers"],
            Json({{"count", 0}, {"values", Json::array()}, {"low_fence", 98.5}, {"high_fence", 104.5}}));
}

// Walks through the reasons for a null cpu: one that belongs to the 3D test, a general one, and
// one for the browser.
TEST(Json, AScoreWithoutCpuTimeSaysWhy) {
  BenchReport r = SampleReport();
  r.cpu[Slot3D] = {};
  const Json native = Json::parse(JsonText(r))["scores"];
  EXPECT_EQ(native["3d"]["cpu_note"], "its frames wait on a 1 ms timer, so CPU time does not measure its rate");
  EXPECT_EQ(native["integer"]["cpu_note"], "not measured");
  // Changing the front end alone must change the note for integer but not the one for 3d, whose
  // own reason takes precedence over the browser's.
  r.context.frontEnd = "web";
  const Json web = Json::parse(JsonText(r))["scores"];
  EXPECT_EQ(web["integer"]["cpu_note"], "not available in a browser");
  EXPECT_EQ(web["3d"]["cpu_note"], native["3d"]["cpu_note"]);
}

// A busy machine: the table is followed by one warning line per cause on stderr, the JSON has the same
// lines with their causes and scores, and a process's own name cannot act on the terminal.
TEST(Warnings, PrintedForABusyMachineAndNeverOnTheVirtualClock) {
  BenchReport r = SampleReport();
  r.context.loadAtStart = {true, 16.2, 12.0, 9.0};
  // The first name carries an escape sequence that would clear a terminal, and must come out as
  // visible text. The second process, at 2 % of a CPU, is too quiet to be named.
  r.context.busyProcesses = {{4242, "hog\x1b[2J", 97.0}, {4243, "quiet", 2.0}};
  const std::string text = WarningsText(r);
  // The 47.3 % comes from the precise scores 99.5 and 199.5: their sample standard deviation is
  // 70.71, and 70.71 / 149.5 = 0.473. The whole-tick scores would give 47.1 %.
  EXPECT_EQ(text,
            "quorvane: warning: The result may be unstable: display varies by 47.3 % from run to run (the "
            "coefficient of variation of the wall-time score; steady is 5 % or less).\n"
            "quorvane: warning: The load average was 16.2 on 2 logical CPUs: other work competed for them. Close "
            "other programs, or run when the machine is idle.\n"
            "quorvane: warning: Other processes were busy during the run: hog\\x1b[2J (97 % of a CPU). Close them if "
            "you can.\n"
            "quorvane: warning: Only 2 runs: too few to tell a steady score from luck. Use --runs auto, or --runs 5 "
            "or more.\n");
  const Json warnings = Json::parse(JsonText(r))["warnings"];
  // Has to stop the test when it fails, because indexing a const array past its end is undefined.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0]["cause"], "spread");
  EXPECT_EQ(warnings[0]["scores"], Json::array({"display"}));
  EXPECT_EQ(warnings[1]["cause"], "load");
  // A cause that concerns the whole machine names no score, but the key stays as an empty array.
  EXPECT_EQ(warnings[1]["scores"], Json::array());
  EXPECT_EQ(warnings[2]["cause"], "busy_processes");
  EXPECT_EQ(warnings[3]["cause"], "too_few_runs");
  std::string lines;
  // Rebuilds the printed lines from the JSON texts by adding the prefix, so the two outputs cannot
  // drift apart in wording, order or escaping.
  for (const Json& warning : warnings) lines += "quorvane: warning: " + warning["text"].get<std::string>() + "\n";
  EXPECT_EQ(lines, text);

  // The virtual clock's times say nothing of the machine: no warning, whatever the spread or the build.
  r.clock = "virtual";
  r.context.build.sanitizers = {"address"};
  // The load, the busy process and the uneven scores set above are all still in the report; the
  // clock alone silences them.
  EXPECT_EQ(WarningsText(r), "");
  EXPECT_EQ(Json::parse(JsonText(r))["warnings"], Json::array());
  // A steady run on a quiet machine: nothing either.
  BenchReport quiet = SampleReport();
  // A spread of 0.71 / 100.5 = 0.7 %, far below the limit of 5 %. The report still has two runs,
  // so a low count by itself brings no warning when the scores are steady.
  quiet.precise[SlotDisplay] = {100.0, 101.0};
  quiet.precise[SlotRealFloat] = {40000.0, 40100.0};
  EXPECT_EQ(WarningsText(quiet), "");
}

}  // namespace
