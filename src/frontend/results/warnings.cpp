// The lines of "the result may be unstable" (the rule is in the header).
#include "frontend/results/warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "frontend/core/stats.h"
#include "frontend/echo.h"
#include "frontend/word_list.h"

namespace results {
namespace {

// Turns the wall-time and CPU-time samples of a run into warning lines. UnstableResultWarnings
// first picks out the scores whose spread is too large. Only if there is one does it test the host
// context for causes, each adding its own line. The order of the tests is the order of the lines,
// and the fallback for "no cause found" counts the lines before it, so it has to follow them. The
// check of the build stands apart and runs for steady scores too. CauseKey gives each cause its
// JSON name.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // vsnprintf cuts a longer text to 511 characters and still ends it with a null, so a very long
  // score or process name shortens the line rather than overrunning the buffer.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The coefficient of variation in percent, or -1 when it cannot be told (fewer than 2 values, a
// value that is not finite, a mean not above 0).
double SpreadPercent(const std::vector<double>& values) {
  // Checked before summarizing, so that a single run or a NaN never reaches the statistics.
  if (values.size() < 2 || !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
    return -1;
  }
  const batch::Stats stats = batch::Summarize(values);
  // cv is a ratio: 0.062 becomes 6.2 percent. The test of the mean also turns a NaN mean into -1.
  return stats.mean > 0 ? 100 * stats.cv : -1;
}

// Tells a value that was really read from the placeholders for one that was not; without it a
// missing governor would be reported as a wrong one.
bool Known(const std::string& value) { return !value.empty() && value != kUnknown && value != kNotAvailable; }

// Returns an empty string for an optimised build that is neither Debug nor sanitized. "Debug" wins
// over "unoptimised", so a build that is both is named once, and sanitizers are added to whichever
// name was chosen.
std::string SlowBuildLine(const BuildInfo& build) {
  const bool debug = build.buildType == "Debug";
  if (!debug && build.optimised && build.sanitizers.empty()) return "";
  std::string kind = debug ? "a Debug build" : !build.optimised ? "an unoptimised build" : "a build";
  if (!build.sanitizers.empty()) {
    kind += " with the " + frontend::JoinWords(build.sanitizers, "and") + (build.sanitizers.size() == 1 ? " sanitizer" : " sanitizers");
  }
  return "This is " + kind +
         ": its scores do not show the program's speed. Build with the default preset "
         "(`make build`, or `cmake --preset default`).";
}

}  // namespace

std::vector<Warning> UnstableResultWarnings(const std::vector<ScoreSamples>& scores, const HostContext& context) {
  std::vector<Warning> warnings;
  std::vector<std::string> spreads, steadyOnCpu;
  std::vector<std::string> unstable, unstableOnWallOnly, withFewRuns;  // score names
  size_t fewestRuns = 0;
  for (const ScoreSamples& score : scores) {
    const double wall = SpreadPercent(score.wall);
    // Exactly 5 % is still steady. The -1 of a spread that cannot be told also leaves here, so a
    // score with one run is never called unstable.
    if (wall <= kSteadyPercent) continue;
    // Only the first entry carries the verb, so the joined sentence reads "display varies by 7.2 %
    // and mem_cpu by 6.1 %".
    spreads.push_back(Printf("%s %sby %.1f %%", score.name.c_str(), spreads.empty() ? "varies " : "", wall));
    unstable.push_back(score.name);
    // 0 stands for "no unstable score yet". It cannot be mistaken for a real count, since a score
    // that gets this far has at least 2 runs.
    fewestRuns = fewestRuns == 0 ? score.wall.size() : std::min(fewestRuns, score.wall.size());
    if (score.wall.size() < kEnoughRuns) withFewRuns.push_back(score.name);
    const double cpu = SpreadPercent(score.cpu);
    // The lower bound matters: without CPU times the spread is -1, which would otherwise pass as
    // steady.
    if (cpu >= 0 && cpu <= kSteadyPercent) {
      steadyOnCpu.push_back(Printf("%s (%.1f %%)", score.name.c_str(), cpu));
      unstableOnWallOnly.push_back(score.name);
    }
  }
  if (!spreads.empty()) {
    auto add = [&warnings](WarningCause cause, std::string line, std::vector<std::string> about = {}) {
      warnings.push_back({cause, std::move(line), std::move(about)});
    };
    add(WarningCause::Spread,
        "The result may be unstable: " + frontend::JoinWords(spreads, "and") +
            " from run to run (the coefficient of variation of the wall-time score; steady is 5 % or less).",
        unstable);
    // A load that was not read counts as 0, so it can never raise the warning by itself.
    const double load = std::max(context.loadAtStart.known ? context.loadAtStart.one : 0,
                                 context.loadAtEnd.known ? context.loadAtEnd.one : 0);
    // The load must exceed the CPU count: on 8 logical CPUs, 8.0 is silent and 9.5 is reported. A
    // core count of 0 skips the test.
    if (context.logicalCores > 0 && load > context.logicalCores) {
      add(WarningCause::Load, Printf("The load average was %.1f on %d logical CPUs: other work competed for them. "
                                     "Close other programs, or run when the machine is idle.",
                                     load, context.logicalCores));
    }
    std::vector<std::string> busy;
    for (const BusyProcess& process : context.busyProcesses) {
      // Takes the first three that reach the threshold in the order the context lists them;
      // nothing is sorted here.
      if (process.cpuPercent >= kBusyProcessPercent && busy.size() < 3) {
        // A process names itself: its name is escaped, as everything the environment gives.
        busy.push_back(Printf("%s (%.0f %% of a CPU)", frontend::EchoText(process.name).c_str(), process.cpuPercent));
      }
    }
    if (!busy.empty()) {
      add(WarningCause::BusyProcesses,
          "Other processes were busy during the run: " + frontend::JoinWords(busy, "and") + ". Close them if you can.");
    }
    if (!steadyOnCpu.empty()) {
      add(WarningCause::WaitedForCpu,
          "The CPU-time score of " + frontend::JoinWords(steadyOnCpu, "and") +
              " is steady where the wall-time one is not: the handheld's thread waited for a CPU, it did not "
              "work slower. On this machine the CPU-time score is the one to trust.",
          unstableOnWallOnly);
    }
    if (Known(context.governor) && context.governor != "performance") {
      add(WarningCause::Governor, "The CPU frequency governor is \"" + frontend::EchoText(context.governor) +
                                      "\", which changes the clock speed under the benchmark: run `sudo cpupower "
                                      "frequency-set -g performance` before it (and set it back after).");
    }
    if (context.virtualization == "vm") {
      std::string seen;
      for (const std::string& hint : context.virtualizationHints) seen += (seen.empty() ? "" : ", ") + hint;
      add(WarningCause::VirtualMachine, "This runs in a virtual machine" + (seen.empty() ? "" : " (" + seen + ")") +
                                            ": its CPUs are shared with other guests. The bare machine gives "
                                            "steadier numbers.");
    }
    // The cast below makes the argument match %lld whatever integer type the context uses for the
    // count.
    if (context.throttlesDuringRun > 0) {
      add(WarningCause::Throttling, Printf("The CPU slowed itself down for heat %lld times during the run: let it "
                                           "cool down, or improve its cooling, and run again.",
                                           static_cast<long long>(context.throttlesDuringRun)));
    }
    // Inside this block at least one score is unstable, so the count is 2 or more. With unstable
    // scores of 3, 4 and 12 runs the line says 3 and lists the first two by name.
    if (fewestRuns < kEnoughRuns) {
      add(WarningCause::TooFewRuns, Printf("Only %zu runs: too few to tell a steady score from luck. Use --runs "
                                           "auto, or --runs 5 or more.",
                                           fewestRuns),
          withFewRuns);
    }
    // A size of 1 means that only the Spread line is there. This has to stay after the last cause
    // and before the SlowBuild line, which would otherwise count as an explanation.
    if (warnings.size() == 1) {
      add(WarningCause::NoVisibleCause, "Nothing this program can see explains it: check what else the machine "
                                        "does, and use --runs auto for a surer median.");
    }
  }
  // Outside the block above, so a slow build is reported even when all scores are steady or there
  // are none.
  const std::string slow = SlowBuildLine(context.build);
  if (!slow.empty()) warnings.push_back({WarningCause::SlowBuild, slow, {}});
  return warnings;
}

const char* CauseKey(WarningCause cause) {
  // There is no default case, so a compiler that checks enum switches can point out a cause added
  // without a key.
  switch (cause) {
    case WarningCause::Spread: return "spread";
    case WarningCause::Load: return "load";
    case WarningCause::BusyProcesses: return "busy_processes";
    case WarningCause::WaitedForCpu: return "waited_for_cpu";
    case WarningCause::Governor: return "governor";
    case WarningCause::VirtualMachine: return "virtual_machine";
    case WarningCause::Throttling: return "throttling";
    case WarningCause::TooFewRuns: return "too_few_runs";
    case WarningCause::NoVisibleCause: return "no_visible_cause";
    case WarningCause::SlowBuild: return "slow_build";
  }
  return "unknown";
}

}  // namespace results
