// The command line: git-style subcommands (bench, script, mesh-info, compare, report; none = the window), options in
// the usual GNU forms (-r 3, -r3, -fV, --runs 3, --runs=3, -- ends the options; a repeated option's
// last value counts). A command's options follow its name; the options every command takes may go
// anywhere. Each option belongs to the commands it makes sense for; using it elsewhere is bad usage
// like an unknown option.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/core/bench_request.h"

namespace batch {

enum class Command { Window, Bench, Script, MeshInfo, Compare, Report };
enum class Progress { Auto, Always, Never };
using frontend::AddTestOnce;
using frontend::DumpFormat;
using frontend::FindTest;
using frontend::kExitCommand;
using frontend::kMaxRuns;
using frontend::PostMenuCommand;
using frontend::TestId;
using frontend::TestIdList;
using frontend::TestIds;

// The bench request (the profile, clock, tests, runs, dumps, ...) and what only the command line has.
struct Options : frontend::BenchRequest {
  Command command = Command::Window;
  // Immediate actions: print and exit 0.
  bool help = false, version = false, listKeys = false, listDevices = false;
  // Every command.
  std::string deviceRoot;
  // Window.
  int scale = 2;
  bool fullscreen = false;
  int rotate = 0;  // 0, 90 or 270 degrees clockwise
  std::string captureDir = ".";
  // Bench.
  std::string json, csv, baseline;
  Progress progress = Progress::Auto;
  bool window = false;
  // Script and mesh-info: the one file operand ("-" = standard input for scripts).
  std::string file;
  // Compare (two) and report (one or more): the results files.
  std::vector<std::string> files;
  // Compare, report and bench --baseline: the noise threshold in whole percent; a significant
  // slowdown beyond it exits with kExitSlower (compare and bench --baseline).
  int noisePercent = 2;
  bool failOnSlower = false;
  // Report: the HTML file ("-": standard output).
  std::string output;
};

// The exit status of a significant slowdown with --fail-on-slower.
inline constexpr int kExitSlower = 3;

// Parses the arguments after the program name. False with one line in *error (no program-name
// prefix) on bad usage; words of the user's that the line echoes are quoted, escaped and cut short.
bool ParseCommandLine(const std::vector<std::string>& args, Options* out, std::string* error);

// The checks that look at several options at once (two outputs that are one file, ...): the last
// step of ParseCommandLine, on a record whose every option is already valid on its own. False with
// one line in *error.
bool Validate(Options& options, std::string* error);

// The --help text, with the key map of the window in its KEYS section.
std::string HelpText(const std::string& keyMapText);

}  // namespace batch
