// The command line: what parses, and the one-line errors of bad usage.
#include <gtest/gtest.h>

#include "frontend/batch/options.h"

namespace {

using batch::Command;
using batch::Options;
using batch::ParseCommandLine;

TEST(CommandLine, GoodLinesFillTheOptions) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({}, &o, &error)) << error;
  EXPECT_EQ(o.command, Command::Window);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.device, "portrait565");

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
  EXPECT_EQ(o.dumpFormat, batch::DumpFormat::Png);
  EXPECT_EQ(o.clock, handheld::ClockKind::Virtual);
  EXPECT_EQ(o.tests, (std::vector<std::string>{"float", "3d"}));

  ASSERT_TRUE(ParseCommandLine({"script", "-", "--clock", "virtual"}, &o, &error)) << error;
  EXPECT_EQ(o.command, Command::Script);
  EXPECT_EQ(o.file, "-");

  ASSERT_TRUE(ParseCommandLine({"mesh-info", "--", "-odd.3ds"}, &o, &error)) << error;
  EXPECT_EQ(o.file, "-odd.3ds");

  ASSERT_TRUE(ParseCommandLine({"script", "--help"}, &o, &error)) << error;
  EXPECT_TRUE(o.help);
}

TEST(CommandLine, BadLinesGiveOneClearLine) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;  // a part of the message
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"benhc"}, "unknown command 'benhc'"},
      {{"bench", "-r", "0"}, "--runs: '0' is not a whole number"},
      {{"bench", "--runs", "three"}, "--runs: 'three'"},
      {{"bench", "--runs"}, "--runs needs a value"},
      {{"bench", "-w", "-1"}, "--warmup: '-1'"},
      {{"bench", "--runs=99999999999"}, "--runs"},
      {{"bench", "--flicker-answer", "maybe"}, "--flicker-answer: 'maybe' is not yes or no"},
      {{"bench", "--progress", "sometimes"}, "--progress"},
      {{"bench", "--dump-format", "bmp"}, "--dump-format"},
      {{"bench", "--clock", "fast"}, "--clock"},
      {{"bench", "--device", "landscape"}, "unknown device 'landscape'"},
      {{"bench", "sprites"}, "unknown test 'sprites'"},
      {{"bench", "--json", "-", "--csv", "-"}, "cannot both"},
      {{"bench", "--window=yes"}, "--window takes no value"},
      {{"bench", "--scale", "2"}, "--scale does not apply to bench"},
      {{"--runs", "2"}, "--runs does not apply to the window"},
      {{"script"}, "script needs a FILE"},
      {{"script", "a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
      {{"script", "a.txt", "--json", "x"}, "--json does not apply to script"},
      {{"mesh-info"}, "mesh-info needs a FILE"},
      {{"mesh-info", "x.3ds", "--clock", "real"}, "--clock does not apply to mesh-info"},
      {{"extra", "words"}, "unknown command 'extra'"},
      {{"-s", "0"}, "--scale: '0'"},
      {{"--device-root="}, "--device-root: needs"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_FALSE(ParseCommandLine(c.args, &o, &error)) << line;
    EXPECT_NE(error.find(c.expected), std::string::npos) << line << "-> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << line;
  }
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

}  // namespace
