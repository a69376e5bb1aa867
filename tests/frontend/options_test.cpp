// The command line: tables of accepted lines (with what they set) and of refused lines (with the one
// line the program prints before it exits with 2). The refused lines marked kRun also run through
// the program itself, one of each way of failing, so the exit status and the exact stderr line are
// checked, not just the parser.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "frontend/batch/options.h"
#include "support/program_command.h"

extern char** environ;

namespace {

using batch::Command;
using batch::Options;
using batch::ParseCommandLine;

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += "[" + arg + "] ";
  return line;
}

TEST(CommandLine, GoodLinesFillTheOptions) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({}, &o, &error)) << error;
  EXPECT_EQ(o.command, Command::Window);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.device, "portrait565");
  EXPECT_EQ(o.runs, 1);
  EXPECT_EQ(o.captureDir, ".");

  ASSERT_TRUE(ParseCommandLine({"-s3", "-f", "--capture-dir=/tmp"}, &o, &error)) << error;
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.captureDir, "/tmp");

  ASSERT_TRUE(ParseCommandLine({"--device-root", "/d", "bench", "-r", "5", "-w1", "--json", "-", "--csv=out.csv",
                                "--flicker-answer", "yes", "--progress", "never", "--dump-frames", "f",
                                "--dump-format", "png", "--clock", "virtual", "float", "3d", "float"},
                               &o, &error))
      << error;
  EXPECT_EQ(o.command, Command::Bench);
  EXPECT_EQ(o.deviceRoot, "/d");
  EXPECT_EQ(o.runs, 5);
  EXPECT_EQ(o.warmup, 1);
  EXPECT_EQ(o.json, "-");
  EXPECT_EQ(o.csv, "out.csv");
  EXPECT_TRUE(o.flickerYes);
  EXPECT_EQ(o.progress, batch::Progress::Never);
  EXPECT_EQ(o.dumpFrames, "f");
  EXPECT_EQ(o.dumpFormat, batch::DumpFormat::Png);
  EXPECT_EQ(o.clock, handheld::ClockKind::Virtual);
  EXPECT_EQ(o.tests, (std::vector<std::string>{"float", "3d"}));

  EXPECT_FALSE(o.replaceFrames);

  ASSERT_TRUE(ParseCommandLine({"script", "-", "--clock", "virtual", "--dump-frames", "f", "--replace-frames"}, &o,
                               &error))
      << error;
  EXPECT_EQ(o.command, Command::Script);
  EXPECT_EQ(o.file, "-");
  EXPECT_TRUE(o.replaceFrames);

  ASSERT_TRUE(ParseCommandLine({"mesh-info", "--", "-odd.3ds"}, &o, &error)) << error;
  EXPECT_EQ(o.file, "-odd.3ds");

  ASSERT_TRUE(ParseCommandLine({"script", "--help"}, &o, &error)) << error;
  EXPECT_TRUE(o.help);
}

// The GNU forms and their corners, each with what it must set.
TEST(CommandLine, AcceptedLines) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
  };
  const Case cases[] = {
      // A repeated option's last value counts; a repeated flag is still on.
      {{"bench", "-r", "2", "--runs=7", "--device", "rotated565", "--device=portrait555"},
       [](const Options& o) {
         EXPECT_EQ(o.runs, 7);
         EXPECT_EQ(o.device, "portrait555");
       }},
      {{"-f", "--fullscreen", "-s", "4", "-s16"}, [](const Options& o) {
         EXPECT_TRUE(o.fullscreen);
         EXPECT_EQ(o.scale, 16);
       }},
      // Short flags cluster, and a value option ends the cluster with its value.
      {{"-fV"}, [](const Options& o) { EXPECT_TRUE(o.fullscreen && o.version); }},
      {{"bench", "-r3", "-w", "0"}, [](const Options& o) {
         EXPECT_EQ(o.runs, 3);
         EXPECT_EQ(o.warmup, 0);
       }},
      {{"bench", "--runs", "100000", "--warmup=100000"}, [](const Options& o) { EXPECT_EQ(o.runs + o.warmup, 200000); }},
      // An option's value is the next word whatever it looks like; '=' gives any value.
      {{"bench", "--json", "--csv"}, [](const Options& o) {
         EXPECT_EQ(o.json, "--csv");
         EXPECT_EQ(o.csv, "");
       }},
      {{"bench", "--json=--odd=name", "--csv", "-"},
       [](const Options& o) {
         EXPECT_EQ(o.json, "--odd=name");
         EXPECT_EQ(o.csv, "-");
       }},
      {{"--device-root", "-", "bench"}, [](const Options& o) { EXPECT_EQ(o.deviceRoot, "-"); }},
      {{"bench", "--frame-hashes", "--json", "-"}, [](const Options& o) { EXPECT_TRUE(o.frameHashes); }},
      // A character device takes any number of writers.
      {{"bench", "--json", "/dev/null", "--csv", "/dev/null"}, [](const Options& o) { EXPECT_EQ(o.csv, "/dev/null"); }},
      // The options of every command go before or after the command's name.
      {{"--device", "rotated565", "bench", "3d", "--device-root", "r"},
       [](const Options& o) {
         EXPECT_EQ(o.device, "rotated565");
         EXPECT_EQ(o.deviceRoot, "r");
         EXPECT_EQ(o.tests, std::vector<std::string>{"3d"});
       }},
      // Operands and options mix; "--" ends the options for good, inside a command too.
      {{"bench", "display", "--runs", "2", "--", "3d", "display"},
       [](const Options& o) {
         EXPECT_EQ(o.runs, 2);
         EXPECT_EQ(o.tests, (std::vector<std::string>{"display", "3d"}));
       }},
      {{"script", "--", "--clock"}, [](const Options& o) {
         EXPECT_EQ(o.file, "--clock");
         EXPECT_EQ(o.clock, handheld::ClockKind::Real);
       }},
      // Values are kept byte for byte, UTF-8 and all.
      {{"bench", "--json", "r\xc3\xa9sultats \xe2\x9c\x93.json"},
       [](const Options& o) { EXPECT_EQ(o.json, "r\xc3\xa9sultats \xe2\x9c\x93.json"); }},
      // Immediate actions need no operand.
      {{"mesh-info", "--version"}, [](const Options& o) {
         EXPECT_TRUE(o.version);
         EXPECT_EQ(o.file, "");
       }},
      {{"bench", "--list-keys", "--list-devices", "-h"},
       [](const Options& o) { EXPECT_TRUE(o.listKeys && o.listDevices && o.help); }},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, &o, &error)) << Joined(c.args) << "-> " << error;
    SCOPED_TRACE(Joined(c.args));
    c.check(o);
  }
}

struct Refused {
  std::vector<std::string> args;
  std::string message;  // what follows "quorvane: "
  bool run = false;     // also run through the program
};
constexpr bool kRun = true;

const std::string kTests = " (tests: display float integer flicker 3d summary)";

const std::vector<Refused>& RefusedLines() {
  static const std::vector<Refused> lines = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'", kRun},
      {{"-x"}, "unknown option '-x'"},
      {{"-fx"}, "unknown option '-x'"},
      {{"benhc"}, "unknown command 'benhc' (commands: bench, script, mesh-info, compare, report)"},
      {{"extra", "words"}, "unknown command 'extra' (commands: bench, script, mesh-info, compare, report)"},
      {{""}, "unknown command '' (commands: bench, script, mesh-info, compare, report)"},
      {{"--", "bench"}, "unexpected argument 'bench' (a command comes before '--')", kRun},
      // Numbers: whole, in range, nothing around them.
      {{"bench", "-r", "0"}, "--runs: '0' is not a whole number from 1 to 100000, or auto"},
      {{"bench", "--runs", "three"}, "--runs: 'three' is not a whole number from 1 to 100000, or auto"},
      {{"bench", "--runs", "1e3"}, "--runs: '1e3' is not a whole number from 1 to 100000, or auto"},
      {{"bench", "--runs", " 3"}, "--runs: ' 3' is not a whole number from 1 to 100000, or auto"},
      {{"bench", "--runs", ""}, "--runs: '' is not a whole number from 1 to 100000, or auto", kRun},
      {{"bench", "--runs=99999999999999999999"}, "--runs: '99999999999999999999' is not a whole number from 1 to 100000, or auto"},
      {{"bench", "-r", "3", "-r", "0"}, "--runs: '0' is not a whole number from 1 to 100000, or auto"},
      {{"bench", "-w", "-1"}, "--warmup: '-1' is not a whole number from 0 to 100000"},
      {{"-s", "0"}, "--scale: '0' is not a whole number from 1 to 16"},
      {{"--scale", "-1"}, "--scale: '-1' is not a whole number from 1 to 16"},
      {{"-s17"}, "--scale: '17' is not a whole number from 1 to 16"},
      // Words from a short list.
      {{"bench", "--flicker-answer", "maybe"}, "--flicker-answer: 'maybe' is not yes or no"},
      {{"bench", "--progress", "sometimes"}, "--progress: 'sometimes' is not auto, always or never"},
      {{"bench", "--dump-format", "bmp"}, "--dump-format: 'bmp' is not raw or png"},
      {{"script", "-", "--clock", "fast"}, "--clock: 'fast' is not real or virtual"},
      {{"bench", "--device", "landscape"}, "--device: unknown device 'landscape' (see --list-devices)"},
      {{"--device="}, "--device: unknown device '' (see --list-devices)"},
      // Names of files and folders.
      {{"--device-root="}, "--device-root: needs a file or folder name"},
      {{"bench", "--json=", "3d"}, "--json: needs a file or folder name", kRun},
      {{"--capture-dir", ""}, "--capture-dir: needs a file or folder name"},
      {{"bench", "--json", "-", "--csv", "-"}, "--json and --csv cannot both write to standard output", kRun},
      {{"bench", "--frame-hashes", "--csv", "-"}, "--frame-hashes needs --json (the hashes are written into the JSON)", kRun},
      {{"script", "a.txt", "--frame-hashes"}, "--frame-hashes does not apply to script"},
      {{"script", "a.txt", "--replace-frames"}, "--replace-frames needs --dump-frames", kRun},
      {{"bench", "--replace-frames", "--json", "r.json"}, "--replace-frames needs --dump-frames"},
      // Two outputs that are one file: only the last writer's bytes would be left.
      {{"bench", "--json", "same.out", "--csv", "same.out"}, "--json and --csv both write same.out", kRun},
      {{"bench", "--csv", "r.png", "--screenshot", "./r.png"}, "--csv and --screenshot both write ./r.png", kRun},
      // Standard output by any name holds one document at most, and no screenshot.
      {{"bench", "--json", "-", "--csv", "/dev/stdout"}, "--json and --csv both write standard output"},
      {{"bench", "--csv", "/dev/fd/1", "--json", "/dev/stdout"}, "--json and --csv both write standard output", kRun},
      {{"bench", "--screenshot", "/dev/stdout"}, "--screenshot needs a file name, not standard output", kRun},
      {{"bench", "--dump-frames", "out", "--json", "out"}, "--json and --dump-frames both write out", kRun},
      {{"bench", "--baseline", "-"}, "--baseline needs a file name, not '-'"},
      {{"bench", "--screenshot", "-"}, "--screenshot needs a file name, not '-'"},
      {{"mesh-info", "-"}, "mesh-info needs a file name, not '-'"},
      // A value missing at the end, or given to a flag.
      {{"bench", "--runs"}, "--runs needs a value"},
      {{"bench", "--json"}, "--json needs a value"},
      {{"bench", "-fr"}, "--runs needs a value", kRun},
      {{"bench", "--window=yes"}, "--window takes no value", kRun},
      {{"--help=1"}, "--help takes no value"},
      // Options of another command, or of this one before its name.
      {{"bench", "--scale", "2"}, "--scale does not apply to bench"},
      {{"-f", "bench"}, "--fullscreen does not apply to bench"},
      {{"--runs", "2"}, "--runs does not apply to the window"},
      {{"script", "a.txt", "--json", "x"}, "--json does not apply to script", kRun},
      {{"script", "a.txt", "--window"}, "--window does not apply to script"},
      {{"mesh-info", "x.3ds", "--clock", "real"}, "--clock does not apply to mesh-info"},
      {{"-r2", "bench"}, "--runs must come after 'bench'", kRun},
      {{"--clock", "virtual", "script", "-"}, "--clock must come after 'script'"},
      // Operands.
      {{"bench", "sprites"}, "unknown test 'sprites'" + kTests},
      {{"bench", "bench"}, "unknown test 'bench'" + kTests},
      {{"bench", "--", "--"}, "unknown test '--'" + kTests},
      {{"bench", "display", "--", "--runs"}, "unknown test '--runs'" + kTests},
      {{"script"}, "script needs a FILE (or - for standard input)"},
      {{"script", "a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
      {{"script", "a.txt", "--", "b.txt"}, "unexpected argument 'b.txt'", kRun},
      {{"mesh-info"}, "mesh-info needs a FILE"},
      // Echoed words: control characters, broken UTF-8, C1 controls and bidirectional overrides
      // escaped, other UTF-8 kept.
      {{"bench", "\x1b[2J\x07"}, "unknown test '\\x1b[2J\\x07'" + kTests, kRun},
      {{"bench", "a\tb\nc\\"}, "unknown test 'a\\tb\\nc\\\\'" + kTests, kRun},
      {{"bench", "\xff\xc3"}, "unknown test '\\xff\\xc3'" + kTests},
      {{"bench", "\xc2\x9b" "31m"}, "unknown test '\\u009b31m'" + kTests},
      {{"bench", "\xed\xa0\x80"}, "unknown test '\\xed\\xa0\\x80'" + kTests},  // a UTF-16 surrogate
      {{"bench", "\xe2\x80\xae" "d3"}, "unknown test '\\u202ed3'" + kTests},  // right-to-left override
      {{"bench", "caf\xc3\xa9"}, "unknown test 'caf\xc3\xa9'" + kTests},
      {{"-\xc3\xa9"}, "unknown option '-\xc3\xa9'"},
  };
  return lines;
}

TEST(CommandLine, RefusedLinesGiveOneClearLine) {
  for (const Refused& line : RefusedLines()) {
    Options o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(line.args, &o, &error)) << Joined(line.args);
    EXPECT_EQ(error, line.message) << Joined(line.args);
  }
}

// However long the word, the message echoes at most a short, whole-character piece of it.
TEST(CommandLine, HugeWordsAreCutShort) {
  // One word of 10 MB; the others far above what one argument of a real program can hold (128 KB on
  // Linux), but small enough to keep the test quick (CLI11 copies an option's name for every option
  // it compares it with).
  const std::string huge(10 << 20, 'a');
  const std::string big(256 << 10, 'a');
  const std::string controls = std::string(40, 'x') + std::string(3000, '\x1b');
  const std::vector<std::vector<std::string>> lines = {
      {"bench", huge}, {"--" + big}, {"bench", "--runs", big}, {big}, {"script", "a", big}, {"--device", big},
      {"bench", controls}};
  for (const std::vector<std::string>& args : lines) {
    Options o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, &o, &error));
    EXPECT_LT(error.size(), 300u) << error;  // file names are echoed up to 200 characters, other words 40
    EXPECT_NE(error.find("...'"), std::string::npos) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
  }
  // The cut never splits a UTF-8 character.
  Options o;
  std::string error;
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xe2\x82\xac";
  EXPECT_FALSE(ParseCommandLine({"bench", euros}, &o, &error));
  const std::string quoted = error.substr(error.find('\'') + 1, error.find("...'") - error.find('\'') - 1);
  EXPECT_EQ(quoted.size() % 3, 0u) << error;
  EXPECT_EQ(quoted.find_first_not_of("\xe2\x82\xac"), std::string::npos) << error;
}

// What the program itself does with a refused line: exit status 2, the message on one line of
// stderr with the pointer to --help, and nothing on stdout.
TEST(CommandLine, TheProgramExitsWithTwoOnRefusedLines) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("options_test." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  for (const Refused& line : RefusedLines()) {
    if (!line.run) continue;
    std::vector<std::string> args = line.args;
    const std::vector<std::string> program = ProgramCommand();
    args.insert(args.begin(), program.begin(), program.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::stringstream stdoutText, stderrText;
    stdoutText << std::ifstream(out).rdbuf();
    stderrText << std::ifstream(err).rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << Joined(line.args) << "status " << status;
    EXPECT_EQ(stderrText.str(), "quorvane: " + line.message + " (try 'quorvane --help')\n") << Joined(line.args);
    EXPECT_EQ(stdoutText.str(), "") << Joined(line.args);
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, TestIdsAreTheSixMenuCommandsInMenuOrder) {
  std::vector<std::pair<std::string, uint32_t>> ids;
  for (const batch::TestId& id : batch::TestIds()) ids.emplace_back(id.name, id.command);
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, uint32_t>>{{"display", 40006},
                                                                 {"float", 40008},
                                                                 {"integer", 40009},
                                                                 {"flicker", 40012},
                                                                 {"3d", 40014},
                                                                 {"summary", 40016}}));
}

TEST(CommandLine, HelpHasAKeysSection) {
  std::string help = batch::HelpText("Esc  Start\n");
  EXPECT_NE(help.find("\nKEYS\nEsc  Start\n"), std::string::npos);
  EXPECT_NE(help.find("--list-devices"), std::string::npos);
}

// The option lines are made from the parser's own definitions, in two columns.
TEST(CommandLine, HelpListsTheOptionsInTwoColumns) {
  std::string help = batch::HelpText("");
  for (const char* line : {
           "\nWindow:\n  -s, --scale N                 scale the 240 x 320 screen by N (1 to 16, default 2)\n",
           "\nBench:\n  TEST                          display float integer flicker 3d summary (default: all six, in "
           "this order)\n  -r, --runs N|auto             run the tests N times (default 1), or auto: until the scores are sure "
           "(--target)\n",
           "\n      --target PCT              with --runs auto: each end of a score's 95 % interval within PCT % of its "
           "median (0.1 to 50, default 1)\n",
           "\n      --flicker-answer yes|no   the answer to the Flicker test's question (default no)\n",
           "\n      --progress auto|always|never  a progress line on stderr (auto: when stderr is a terminal)\n",
           "\n      --window                  show the window while the benchmark runs\n\nBench and script:\n",
           "\n  -V, --version                 show the version\n",
       })
    EXPECT_NE(help.find(line), std::string::npos) << line;
  for (const char* option : {"--fullscreen", "--capture-dir DIR", "--warmup N", "--json FILE|-", "--csv FILE|-",
                             "--baseline FILE.json", "--screenshot FILE.png", "--clock real|virtual",
                             "--dump-frames DIR", "--dump-format raw|png", "--frame-hashes", "--device NAME", "--device-root DIR",
                             "-h, --help", "--list-keys", "--list-devices"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
