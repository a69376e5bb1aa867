// One bench request: what to run and how, whoever asks (the command line's `bench` and `script`, the
// web page's address). The option table (bench_options.h) reads and writes these fields; their
// initial values are the defaults both show.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/resource_ids.h"
#include "bench/scores.h"
#include "handheld/device.h"

namespace frontend {

enum class DumpFormat { Raw, Png };

struct BenchRequest {
  std::string device = handheld::kDefaultProfile;  // the display profile
  handheld::ClockKind clock = handheld::ClockKind::Real;
  std::vector<std::string> tests;      // empty: all six
  int runs = 1;                        // kAutoRuns: --runs auto
  int warmup = 0;
  double targetPercent = 0;            // --target; 0: not given (kDefaultTargetPercent)
  int maxTimeS = 0;                    // --max-time; 0: not given (kDefaultMaxTimeS)
  bool flickerYes = false;             // the answer to the Flicker test's question
  bool frameHashes = false;            // every frame's hash in the JSON (first run only)
  std::string dumpFrames;              // the frame dumps' folder; empty: none
  DumpFormat dumpFormat = DumpFormat::Raw;
  bool replaceFrames = false;          // remove an earlier run's frames from the folders this run dumps into
  std::string screenshot;              // the screen at the end, as PNG; empty: none
  bool operator==(const BenchRequest&) const = default;
};

// A test the bench can run: its id on the command line, its menu command, its folder in frame dumps.
using TestId = BenchTest;
// The six tests in menu order.
const std::vector<TestId>& TestIds();
const TestId* FindTest(std::string_view name);
// Their ids in that order, between `separator`s ("display float integer ..." with a space).
std::string TestIdList(std::string_view separator);
// Adds `name` to a run's tests unless it is there: a test named twice runs once, at its first place
// (a run holds each score once).
void AddTestOnce(std::vector<std::string>* tests, const std::string& name);
// The most runs (and warm-up runs) a bench takes.
constexpr int kMaxRuns = 100000;
// --runs auto: runs go on until the 95 % interval of every wall-time score's median lies within
// ±targetPercent % of it, or maxTimeS is spent, but at least kAutoLeastRuns and at most kMaxRuns
// (core/auto_runs.h).
constexpr int kAutoRuns = 0;
constexpr double kDefaultTargetPercent = 1.0;
constexpr int kDefaultMaxTimeS = 60;
constexpr int kMaxAutoSeconds = 3600;  // an hour: every run's frame times are kept
constexpr int kAutoLeastRuns = 5;
// The target and the time an automatic run uses (the defaults where none was given).
double TargetPercentOf(const BenchRequest& request);
int MaxTimeOf(const BenchRequest& request);
// The menu command that closes the program ("Exit").
constexpr uint32_t kExitCommand = IDM_EXIT;
// The commands that close the program ("Exit", and Ctrl+Q's): they go with PostClosingCommand, which
// reaches the program whatever is open; every other command with PostCommand, which a menu, message
// box or dialog that is open drops (as it drops Ctrl+A).
constexpr bool ClosesProgram(uint32_t id) { return id == IDM_EXIT || id == IDM_CLOSE; }
inline void PostMenuCommand(handheld::DeviceHandle& device, uint32_t id) {
  if (ClosesProgram(id)) {
    device.PostClosingCommand(id);
  } else {
    device.PostCommand(id);
  }
}

}  // namespace frontend
