// What machine and build produced a run: the record that travels with its results, so that two
// result files from two machines can be told apart, and that the "result may be unstable" warnings
// read (results/warnings.h).
//
// Natively every host fact is read from files under a root folder ("/" by default; the tests point
// it at a tree of their own), each when readable, else the string "unknown" or the number 0 (-1 for
// the throttle count):
//   os               etc/os-release PRETTY_NAME, else usr/lib/os-release
//   kernel           proc/sys/kernel/ostype and osrelease ("Linux 6.1.0-18-amd64")
//   cpuModel         proc/cpuinfo "model name" (x86), else "Model" or "Hardware" (ARM boards)
//   logicalCores     sys/devices/system/cpu/online ("0-3,6"), else the "processor" lines of cpuinfo
//   memory           proc/meminfo MemTotal and MemAvailable
//   governor         sys/devices/system/cpu/cpu0/cpufreq/scaling_governor
//   virtualization   the cheap half of what systemd-detect-virt reads: "vm" when proc/cpuinfo has the
//                    "hypervisor" flag (every common hypervisor sets it on x86), or when
//                    sys/class/dmi/id/sys_vendor or product_name names a hypervisor (KVM, QEMU, VMware,
//                    VirtualBox, Xen, Hyper-V, Parallels, bhyve, ...), or sys/hypervisor/type exists;
//                    else "container" when .dockerenv, run/.containerenv or run/systemd/container
//                    exists; else "none seen". virtualizationHints lists each thing seen.
//   load             proc/loadavg, at the start and at the end of the run
//   throttling       the sum over sys/devices/system/cpu/cpu*/thermal_throttle/core_throttle_count
//                    (x86 with its thermal driver), at the start and at the end of the run
//   busy processes   proc/[pid]/stat utime + stime at the start and at the end of the run: the share
//                    of one CPU each other process took in between (reading them all takes about a
//                    millisecond; nothing waits)
// In the web page none of these files exist: UnavailableHostContext is the same record with "not
// available" everywhere a host fact goes, and the page fills in userAgent.
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace results {

inline constexpr const char* kUnknown = "unknown";
inline constexpr const char* kNotAvailable = "not available";

// The build, from what CMake knew and what the compiler was told (build_info.cpp).
struct BuildInfo {
  std::string version;  // the program's
  std::string commit;  // `git rev-parse HEAD` of the source when it was a git checkout, else "unknown"
  std::string describe;  // `git describe --always --dirty`, else "unknown"
  std::string buildType;  // CMAKE_BUILD_TYPE ("Release", "Debug", ...)
  std::string compiler;  // CMake's id and version ("GNU 12.2.0", "Clang 14.0.6")
  std::string flags;  // CMAKE_CXX_FLAGS, the build type's flags and the global options other than -W
  std::vector<std::string> sanitizers;  // "address", "undefined", "thread", ...: none in a normal build
  bool optimised = true;  // compiled with optimisation (the compiler's __OPTIMIZE__)
};
BuildInfo ThisBuild();

struct LoadAverage {
  bool known = false;
  double one = 0, five = 0, fifteen = 0;  // runnable tasks over 1, 5 and 15 minutes
};

struct BusyProcess {
  int pid = 0;
  std::string name;  // the kernel's name for it (comm), as in top
  double cpuPercent = 0;  // of one CPU, over the stretch measured
};

// Every process's CPU time so far, in clock ticks (utime + stime of proc/[pid]/stat).
struct ProcessSample {
  bool known = false;  // proc was readable
  struct Times {
    std::string name;
    uint64_t ticks = 0;
    // When it started, in ticks since boot (field 22 of stat), where the line has it. A pid whose
    // start changed is another process; the name alone cannot tell, since the kernel's workers rename
    // themselves for each job ("kworker/0:1-events", then "kworker/0:1-mm_percpu_wq").
    bool startKnown = false;
    uint64_t start = 0;
  };
  std::map<int, Times> processes;
};

// What changes during a run, read at its start and at its end.
struct RunSnapshot {
  double monotonicSeconds = 0;  // CLOCK_MONOTONIC when read
  LoadAverage load;
  int64_t throttleCount = -1;  // -1: not readable
  ProcessSample processes;
};

struct HostContext {
  BuildInfo build;
  std::string frontEnd;  // "native" or "web"
  std::string userAgent;  // the browser's, in the web page; empty natively
  std::string dateUtc;  // when the record was read, "2024-05-01T12:34:56Z"
  std::string os, kernel, arch, cpuModel;
  int logicalCores = 0;  // 0: unknown
  uint64_t memoryBytes = 0, memoryAvailableBytes = 0;  // 0: unknown
  std::string governor;
  std::string virtualization;  // "vm", "container", "none seen", "unknown" or "not available"
  std::vector<std::string> virtualizationHints;  // what was seen ("cpu flag hypervisor", ...)
  LoadAverage loadAtStart, loadAtEnd;
  int64_t throttlesDuringRun = -1;  // -1: unknown
  std::vector<BusyProcess> busyProcesses;  // other processes over the run, busiest first
};

// The machine and build now (natively; in the web build, UnavailableHostContext()).
HostContext ReadHostContext(const std::string& root = "/");
HostContext UnavailableHostContext();
RunSnapshot TakeRunSnapshot(const std::string& root = "/");
// Fills the context's load at start and end, the throttles in between and the busiest processes
// other than this one.
void AddRunSnapshots(const RunSnapshot& start, const RunSnapshot& end, HostContext* context);

// The processes other than selfPid that took at least minPercent of one CPU between the two samples,
// at most `limit` of them, busiest first (a process that started in between counts from 0; one
// whose pid was taken by another in between, from its new start: another start time, or where that
// is not known another name).
std::vector<BusyProcess> BusiestProcesses(const ProcessSample& before, const ProcessSample& after,
                                          double seconds, long ticksPerSecond, int selfPid,
                                          size_t limit = 5, double minPercent = 1.0);

// "1970-01-01T00:00:00Z".
std::string FormatUtc(std::time_t when);

}  // namespace results
