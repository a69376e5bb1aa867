// "The result may be unstable" warnings: after a run, one line per cause, each naming what this
// program could see and what to do about it. A pure function of the runs' scores and the host
// context, so the table, the JSON and the page can all show the same lines.
//
// The rule: a score is unstable when it has at least 2 runs and the coefficient of variation
// (sample standard deviation / mean) of its wall-time precise values is above 5 %. When none is,
// nothing is said about the spread. When one is, the first line names each unstable score and its
// spread, and one line follows for each cause in sight:
//   Load            the 1-minute load average (the higher of start and end) above the logical CPUs
//   BusyProcesses   other processes that took 10 % of a CPU or more during the run (up to three named)
//   WaitedForCpu    an unstable score whose CPU-time values are steady (5 % or less): the handheld's
//                   thread waited for a CPU, it did not work slower
//   Governor        a CPU frequency governor other than "performance" (when it could be read)
//   VirtualMachine  the context says "vm"
//   Throttling      the CPU throttled itself for heat during the run
//   TooFewRuns      an unstable score with fewer than 5 runs
//   NoVisibleCause  none of the above
// Apart from the spread, SlowBuild is said whenever the build is a Debug, unoptimised or sanitizer
// build: its scores do not show the program's speed however steady they are.
#pragma once
#include <string>
#include <vector>

#include "frontend/results/host_context.h"

namespace results {

inline constexpr double kSteadyPercent = 5.0;  // the largest coefficient of variation called steady
inline constexpr double kBusyProcessPercent = 10.0;  // of one CPU
inline constexpr size_t kEnoughRuns = 5;

struct ScoreSamples {
  std::string name;  // as the results name the score: "display", "mem_cpu", ...
  std::vector<double> wall;  // the precise score of each run, timed by the wall clock
  std::vector<double> cpu;  // the same timed by the handheld thread's CPU time; empty when not given
};

enum class WarningCause {
  Spread, Load, BusyProcesses, WaitedForCpu, Governor, VirtualMachine, Throttling, TooFewRuns,
  NoVisibleCause, SlowBuild,
};
struct Warning {
  WarningCause cause;
  std::string line;  // one sentence or two, no trailing newline
  // The scores it is about, by name: the unstable ones (Spread), those steady on the CPU
  // (WaitedForCpu), those with too few runs (TooFewRuns); none for a cause of the machine's or build's.
  std::vector<std::string> scores;
};
// The cause as the results' JSON names it: "spread", "load", "busy_processes", "waited_for_cpu",
// "governor", "virtual_machine", "throttling", "too_few_runs", "no_visible_cause", "slow_build".
const char* CauseKey(WarningCause cause);

std::vector<Warning> UnstableResultWarnings(const std::vector<ScoreSamples>& scores, const HostContext& context);

}  // namespace results
