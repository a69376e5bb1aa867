// The command line: git-style subcommands (bench, script, mesh-info; none = the window), options in
// the usual GNU forms (-r 3, -r3, -fV, --runs 3, --runs=3, -- ends the options; a repeated option's
// last value counts). A command's options follow its name; the options every command takes may go
// anywhere. Each option belongs to the commands it makes sense for; using it elsewhere is bad usage
// like an unknown option.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/resource_ids.h"
#include "handheld/device.h"

namespace batch {

enum class Command { Window, Bench, Script, MeshInfo };
enum class Progress { Auto, Always, Never };
enum class DumpFormat { Raw, Png };

// A test the bench can run: its id on the command line, its menu command, its folder in frame dumps.
using TestId = BenchTest;
// The six tests in menu order (test_ids.cpp).
const std::vector<TestId>& TestIds();
const TestId* FindTest(std::string_view name);
// Their ids in that order, between `separator`s ("display float integer ..." with a space).
std::string TestIdList(std::string_view separator);
// Adds `name` to a run's tests unless it is there: a test named twice runs once, at its first place
// (a run holds each score once).
void AddTestOnce(std::vector<std::string>* tests, const std::string& name);
// The most runs (and warm-up runs) a bench takes.
constexpr int kMaxRuns = 100000;
// The menu command that closes the program ("Exit").
constexpr uint32_t kExitCommand = IDM_EXIT;
// The commands that close the program ("Exit", and Ctrl+Q's): they go with PostClosingCommand, which
// reaches the program whatever is open; every other command with PostCommand, which a menu, message
// box or dialog that is open drops (as it drops Ctrl+A).
constexpr bool ClosesProgram(uint32_t id) { return id == IDM_EXIT || id == IDM_CLOSE; }
inline void PostMenuCommand(uint32_t id) {
  if (ClosesProgram(id)) {
    handheld::PostClosingCommand(id);
  } else {
    handheld::PostCommand(id);
  }
}

struct Options {
  Command command = Command::Window;
  // Immediate actions: print and exit 0.
  bool help = false, version = false, listKeys = false, listDevices = false;
  // Every command.
  std::string deviceRoot;
  std::string device = "portrait565";
  // Window.
  int scale = 2;
  bool fullscreen = false;
  std::string captureDir = ".";
  // Bench (clock and dumps for scripts too).
  std::vector<std::string> tests;  // empty: all six
  int runs = 1;
  int warmup = 0;
  bool flickerYes = false;
  std::string json, csv, baseline, screenshot;
  Progress progress = Progress::Auto;
  bool window = false;
  bool frameHashes = false;        // every frame's hash in the JSON (first run only)
  handheld::ClockKind clock = handheld::ClockKind::Real;
  std::string dumpFrames;
  DumpFormat dumpFormat = DumpFormat::Raw;
  bool replaceFrames = false;      // remove an earlier run's frames from the folders this run dumps into
  // Script and mesh-info: the one file operand ("-" = standard input for scripts).
  std::string file;
};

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
