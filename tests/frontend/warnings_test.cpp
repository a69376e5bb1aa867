// "The result may be unstable": which causes a run's scores and its machine give, and the words of a
// few lines in full.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frontend/results/warnings.h"

namespace {

using namespace results;
using Cause = WarningCause;

// A release build on an idle two-CPU machine that says all about itself.
HostContext Quiet() {
  // The baseline for the cases below: none of these values gives a cause by itself, so a case's
  // causes come only from its scores and from the fields it changes.
  HostContext context;
  context.build.buildType = "Release";
  context.build.optimised = true;
  context.logicalCores = 2;
  context.loadAtStart = {true, 0.4, 0.3, 0.2};
  // The higher of the two readings, 1.1, is still below the 2 logical CPUs, so Load stays out
  // until a case raises one of them.
  context.loadAtEnd = {true, 1.1, 0.5, 0.3};
  context.governor = "performance";
  context.virtualization = "none seen";
  context.throttlesDuringRun = 0;
  return context;
}

const std::vector<double> kSteady = {100.0, 101.0, 99.5, 100.4, 99.8, 100.9};  // CV 0.6 %
// The spread is the sample standard deviation over the mean. Here the squared distances from the
// mean 109.33 add up to about 3163; divided by 5, not 6, the root is 25.15, and 25.15 / 109.33 is
// 23.0 %. Dividing by 6 would give 21.0 % and break the texts expected below.
const std::vector<double> kWide = {100.0, 140.0, 75.0, 120.0, 90.0, 131.0};  // CV 23.0 %

struct WarningCase {
  const char* name;
  // Each entry holds a name, the wall-time values and the CPU-time values. With the last list
  // empty there is no second clock to compare, so WaitedForCpu cannot appear.
  std::vector<ScoreSamples> scores;
  // Changes a fresh Quiet() in place before the warnings are asked for.
  std::function<void(HostContext&)> machine;
  // In the order the warnings must come, not just as a set.
  std::vector<Cause> causes;
};

const std::vector<WarningCase>& Cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // while a test loops over it.
  static const std::vector<WarningCase> cases = {
      {"steady on a quiet machine", {{"display", kSteady, kSteady}}, [](HostContext&) {}, {}},
      {"steady on a loaded virtual machine: the spread is what counts",
       {{"display", kSteady, {}}},
       [](HostContext& c) {
         // Beside a wide score, each of these three changes would add a line. At 0.6 % the
         // expected list is empty.
         c.loadAtEnd = {true, 16, 8, 4};
         c.virtualization = "vm";
         c.governor = "powersave";
       },
       {}},
      {"one run cannot show a spread", {{"display", {100.0}, {100.0}}}, [](HostContext&) {}, {}},
      {"a value that is not a number shows none either", {{"display", {100.0, nan, 50.0}, {}}},
       [](HostContext&) {}, {}},
      {"wide on a quiet machine", {{"display", kWide, {}}}, [](HostContext&) {},
       {Cause::Spread, Cause::NoVisibleCause}},
      {"wide on a loaded machine with hogs",
       {{"display", kWide, {}}, {"flicker", kSteady, {}}},
       [](HostContext& c) {
         // Only the start reading is high; the end stays at 1.1. One reading above the 2 CPUs is
         // enough for Load.
         c.loadAtStart = {true, 16.2, 8, 4};
         c.busyProcesses = {{10, "stress-ng", 99.4}, {11, "cc1plus", 45}, {12, "kworker/1:0", 5}};
       },
       {Cause::Spread, Cause::Load, Cause::BusyProcesses}},
      {"load at the cores' number is not above them", {{"display", kWide, {}}},
       [](HostContext& c) { c.loadAtEnd = {true, 2.0, 1, 1}; }, {Cause::Spread, Cause::NoVisibleCause}},
      {"wide on the wall, steady on the CPU", {{"mem_cpu", kWide, kSteady}}, [](HostContext&) {},
       {Cause::Spread, Cause::WaitedForCpu}},
      {"wide on both clocks, the clock speed changing",
       {{"real_float", kWide, kWide}},
       [](HostContext& c) {
         // With both clocks wide, waiting for the CPU does not explain the spread, so the clock
         // speed's two causes stand without WaitedForCpu.
         c.governor = "powersave";
         c.throttlesDuringRun = 3;
       },
       {Cause::Spread, Cause::Governor, Cause::Throttling}},
      {"three wide runs in a virtual machine",
       {{"display", {100.0, 150.0, 80.0}, {}}},
       [](HostContext& c) {
         // Three runs also bring TooFewRuns, which the six values of kWide do not.
         c.virtualization = "vm";
         c.virtualizationHints = {"cpu flag hypervisor"};
       },
       {Cause::Spread, Cause::VirtualMachine, Cause::TooFewRuns}},
      {"the web page, which can see nothing of its machine",
       {{"display", kWide, {}}},
       [](HostContext& c) { c = UnavailableHostContext(); c.build = Quiet().build; },
       {Cause::Spread, Cause::NoVisibleCause}},
      {"a steady sanitizer build", {{"display", kSteady, {}}},
       [](HostContext& c) {
         // The build's line does not depend on the spread: it comes with steady scores too. It
         // does not count as a visible cause either, as the next case expects NoVisibleCause
         // beside it.
         c.build.buildType = "Debug";
         c.build.sanitizers = {"address", "undefined"};
       },
       {Cause::SlowBuild}},
      {"a wide unoptimised build", {{"display", kWide, {}}},
       [](HostContext& c) { c.build.optimised = false; },
       {Cause::Spread, Cause::NoVisibleCause, Cause::SlowBuild}},
  };
  return cases;
}

std::vector<Cause> CausesOf(const std::vector<Warning>& warnings) {
  std::vector<Cause> causes;
  for (const Warning& warning : warnings) causes.push_back(warning.cause);
  return causes;
}

TEST(Warnings, EachCauseInSightGetsItsLine) {
  for (const WarningCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    HostContext context = Quiet();
    c.machine(context);
    const std::vector<Warning> warnings = UnstableResultWarnings(c.scores, context);
    // Comparing whole vectors also catches a surplus, missing or misplaced warning.
    EXPECT_EQ(CausesOf(warnings), c.causes);
    for (const Warning& warning : warnings) {
      EXPECT_FALSE(warning.line.empty());
      EXPECT_EQ(warning.line.find('\n'), std::string::npos) << warning.line;
    }
  }
}

TEST(Warnings, TheLinesNameWhatWasSeenAndWhatToDo) {
  HostContext context = Quiet();
  context.loadAtStart = {true, 16.2, 8, 4};
  // The process at 5 % must not appear in the text, and 99.4 is printed as 99.
  context.busyProcesses = {{10, "stress-ng", 99.4}, {11, "cc1plus", 45}, {12, "kworker/1:0", 5}};
  context.governor = "powersave";
  const std::vector<Warning> warnings =
      UnstableResultWarnings({{"display", kWide, kSteady}, {"flicker", kSteady, {}}, {"3d", kWide, {}}}, context);
  // Stops the test on a mismatch, since the checks below index warnings 0 to 4.
  ASSERT_EQ(CausesOf(warnings), (std::vector<Cause>{Cause::Spread, Cause::Load, Cause::BusyProcesses,
                                                    Cause::WaitedForCpu, Cause::Governor}));
  EXPECT_EQ(warnings[0].line,
            "The result may be unstable: display varies by 23.0 % and 3d by 23.0 % from run to run (the "
            "coefficient of variation of the wall-time score; steady is 5 % or less).");
  EXPECT_EQ(warnings[1].line,
            "The load average was 16.2 on 2 logical CPUs: other work competed for them. Close other programs, or "
            "run when the machine is idle.");
  EXPECT_EQ(warnings[2].line,
            "Other processes were busy during the run: stress-ng (99 % of a CPU) and cc1plus (45 % of a CPU). "
            "Close them if you can.");
  // rfind from position 0 can match only at the start, so this checks the line's beginning and
  // leaves its ending free.
  EXPECT_EQ(warnings[3].line.rfind("The CPU-time score of display (0.6 %) is steady", 0), 0u) << warnings[3].line;
  EXPECT_NE(warnings[4].line.find("`sudo cpupower frequency-set -g performance`"), std::string::npos);
  // Each names the scores it is about; a cause of the machine's names none.
  EXPECT_EQ(warnings[0].scores, (std::vector<std::string>{"display", "3d"}));
  EXPECT_TRUE(warnings[1].scores.empty());
  // 3d is just as wide but has no CPU-time values, so only display is named.
  EXPECT_EQ(warnings[3].scores, (std::vector<std::string>{"display"}));
}

TEST(Warnings, ASanitizerBuildSaysWhichAndHowToBuildWithout) {
  HostContext context = Quiet();
  context.build.buildType = "Debug";
  context.build.sanitizers = {"address", "undefined"};
  const std::vector<Warning> warnings = UnstableResultWarnings({{"display", kSteady, {}}}, context);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line,
            "This is a Debug build with the address and undefined sanitizers: its scores do not show the program's "
            "speed. Build with the default preset (`make build`, or `cmake --preset default`).");
}

}  // namespace
