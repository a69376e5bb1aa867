// The record of the machine and build, read from trees of fake /proc and /sys files made here: what
// each kind of machine shows, what a bare tree (or the web page) gives, and the busy processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "frontend/results/context_json.h"
#include "frontend/results/host_context.h"

namespace {

using namespace results;
namespace fs = std::filesystem;

// A tree of files under a fresh temporary folder, removed at the end.
class Tree {
 public:
  // The process ID and a running counter make the folder name, so test processes running side by
  // side, and several trees within one process, do not share a folder. Whatever an earlier process
  // with the same ID left there is removed first, since a stale file would count as part of the
  // fake machine.
  explicit Tree(const std::map<std::string, std::string>& files) {
    root_ = fs::temp_directory_path() / ("quorvane-host-" + std::to_string(getpid()) + "-" + std::to_string(next_++));
    fs::remove_all(root_);
    fs::create_directories(root_);
    Write(files);
  }
  ~Tree() { fs::remove_all(root_); }
  // Paths are relative to the root and must not begin with a slash: joining an absolute path would
  // drop the root and write to the real system. A second call replaces the named files whole and
  // leaves the others alone, which is how a later moment of the same machine is made.
  void Write(const std::map<std::string, std::string>& files) const {
    for (const auto& [path, text] : files) {
      fs::create_directories((root_ / path).parent_path());
      // The stream is a temporary, so the file is flushed and closed by the end of the statement,
      // before any reader opens it.
      std::ofstream(root_ / path, std::ios::binary) << text;
    }
  }
  std::string root() const { return root_.string(); }

 private:
  static inline int next_ = 0;
  fs::path root_;
};

// Whether `text` has the shape of `pattern`: '9' stands for a digit, 'f' for a lower-case hex digit,
// any other character for itself.
bool HasShape(const std::string& text, const std::string& pattern) {
  // Equal lengths are checked first, so the loop can index the pattern with the text's positions.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    // '9' and 'f' are always classes, so a pattern cannot ask for those two characters themselves.
    // With "99Z", "07Z" passes while "7Z" fails on length and "0aZ" on its second character.
    if (pattern[i] == '9' ? !digit : pattern[i] == 'f' ? !(digit || (c >= 'a' && c <= 'f')) : c != pattern[i]) {
      return false;
    }
  }
  return true;
}

// Two processor blocks, both with the hypervisor flag, from which the virtual machine case expects
// a single hint, not one for each core.
const char kX86CpuInfo[] =
    "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Processor\n"
    "flags\t\t: fpu vme sse2 hypervisor lahf_lm\n\n"
    "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Processor\n"
    "flags\t\t: fpu vme sse2 hypervisor lahf_lm\n\n";

// There is no "model name" line here, so the name has to come from the "Model" line at the end.
// The third block is shorter than the others but still counts as a core.
const char kArmCpuInfo[] =
    "processor\t: 0\nBogoMIPS\t: 108.00\nFeatures\t: fp asimd\nCPU part\t: 0xd08\n\n"
    "processor\t: 1\nBogoMIPS\t: 108.00\nFeatures\t: fp asimd\nCPU part\t: 0xd08\n\n"
    "processor\t: 2\nBogoMIPS\t: 108.00\n\n"
    "Hardware\t: BCM2835\nModel\t\t: Raspberry Pi 4 Model B Rev 1.4\n";

// One fake machine and the record expected from it. Zero stands for unknown in cores, memory and
// available, both memory figures are in bytes, and the hints are compared in order. The table
// below fills the members by position, so a new member must be added to each row in the same
// place.
struct ContextCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::string os, kernel, cpuModel;
  int cores;
  uint64_t memory, available;
  std::string governor, virtualization;
  std::vector<std::string> hints;
};

// The rows also settle which source wins. Signs of a virtual machine outrank those of a container,
// though both are kept as hints. The online list outranks cpuinfo: "0-3,6,8-9" gives 4 + 1 + 2 = 7
// cores although cpuinfo shows one. A range too large to be real is dropped as a whole in favour
// of the count in cpuinfo. Memory is given in kB and multiplied by 1024. Without ostype the kernel
// is the bare release, and os-release may sit in either folder with either kind of quote.
const ContextCase kContexts[] = {
    {"x86 virtual machine in a container",
     {{"etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"},
      {"proc/sys/kernel/ostype", "Linux\n"},
      {"proc/sys/kernel/osrelease", "6.1.0-18-amd64\n"},
      {"proc/cpuinfo", kX86CpuInfo},
      {"proc/meminfo", "MemTotal:        8048576 kB\nMemFree:  100 kB\nMemAvailable:    4000000 kB\n"},
      {"sys/devices/system/cpu/online", "0-1\n"},
      {"sys/class/dmi/id/sys_vendor", "QEMU\n"},
      {"sys/class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n"},
      {".dockerenv", ""}},
     "Debian GNU/Linux 12 (bookworm)", "Linux 6.1.0-18-amd64", "Intel(R) Xeon(R) Processor", 2,
     8048576ull * 1024, 4000000ull * 1024, "unknown", "vm",
     {"cpu flag hypervisor", "dmi sys_vendor QEMU", "/.dockerenv"}},
    {"ARM board on bare metal, cores counted from cpuinfo",
     {{"usr/lib/os-release", "PRETTY_NAME='Raspbian GNU/Linux 11'\n"},
      {"proc/sys/kernel/osrelease", "6.1.21-v8+\n"},
      {"proc/cpuinfo", kArmCpuInfo},
      {"proc/meminfo", "MemTotal: 3884 kB\n"},
      {"sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "ondemand\n"}},
     "Raspbian GNU/Linux 11", "6.1.21-v8+", "Raspberry Pi 4 Model B Rev 1.4", 3, 3884ull * 1024, 0, "ondemand",
     "none seen", {}},
    {"Hyper-V guest with an odd online list, in podman",
     {{"proc/cpuinfo", "processor : 0\nmodel name : AMD EPYC 7763\n"},
      {"sys/devices/system/cpu/online", "0-3,6,8-9\n"},
      {"sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "performance"},
      {"sys/class/dmi/id/sys_vendor", "Microsoft Corporation\n"},
      {"sys/class/dmi/id/product_name", "Virtual Machine\n"},
      {"run/.containerenv", ""}},
     "unknown", "unknown", "AMD EPYC 7763", 7, 0, 0, "performance", "vm",
     {"dmi product_name Virtual Machine", "/run/.containerenv"}},
    {"container on bare metal",
     {{"proc/cpuinfo", "processor : 0\nmodel name : Intel(R) Core(TM) i7-8565U\nflags : fpu sse2\n"},
      {"run/systemd/container", "lxc\n"}},
     "unknown", "unknown", "Intel(R) Core(TM) i7-8565U", 1, 0, 0, "unknown", "container",
     {"/run/systemd/container"}},
    {"a corrupt online list: the cores are counted in cpuinfo",
     {{"proc/cpuinfo", "processor : 0\nprocessor : 1\n"}, {"sys/devices/system/cpu/online", "0-99999999999\n"}},
     "unknown", "unknown", "unknown", 2, 0, 0, "unknown", "none seen", {}},
    {"nothing readable", {}, "unknown", "unknown", "unknown", 0, 0, 0, "unknown", "none seen", {}},
};

TEST(HostContext, ReadsWhatEachKindOfMachineShows) {
  for (const ContextCase& c : kContexts) {
    SCOPED_TRACE(c.name);
    // Built anew for each row and removed at the end of the pass, so no file of one machine is
    // seen by the next.
    Tree tree(c.files);
    const HostContext context = ReadHostContext(tree.root());
    EXPECT_EQ(context.frontEnd, "native");
    EXPECT_EQ(context.os, c.os);
    EXPECT_EQ(context.kernel, c.kernel);
    EXPECT_EQ(context.cpuModel, c.cpuModel);
    EXPECT_EQ(context.logicalCores, c.cores);
    EXPECT_EQ(context.memoryBytes, c.memory);
    EXPECT_EQ(context.memoryAvailableBytes, c.available);
    EXPECT_EQ(context.governor, c.governor);
    EXPECT_EQ(context.virtualization, c.virtualization);
    EXPECT_EQ(context.virtualizationHints, c.hints);
  }
}

TEST(HostContext, TheWebPagesRecordSaysNotAvailableAndKeepsTheBuild) {
  const HostContext web = UnavailableHostContext();
  EXPECT_EQ(web.frontEnd, "web");
  for (const std::string& value : {web.os, web.kernel, web.cpuModel, web.governor, web.virtualization}) {
    EXPECT_EQ(value, kNotAvailable);
  }
  EXPECT_EQ(web.logicalCores, 0);
  EXPECT_FALSE(web.loadAtStart.known);
  // Minus one means not known, because zero is a real answer here: a run without any throttling.
  EXPECT_EQ(web.throttlesDuringRun, -1);
  EXPECT_EQ(web.build.version, ThisBuild().version);
}

TEST(HostContext, TheBuildSaysItsVersionCommitAndSanitizers) {
  const BuildInfo build = ThisBuild();
  EXPECT_FALSE(build.version.empty());
  // The commit is either the word for unknown or a full hash of 40 hex digits; a shortened hash
  // fails.
  EXPECT_TRUE(build.commit == kUnknown || HasShape(build.commit, std::string(40, 'f'))) << build.commit;
  EXPECT_FALSE(build.compiler.empty());
  // The asan preset compiles everything, this test too, with both sanitizers.
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_NE(std::find(build.sanitizers.begin(), build.sanitizers.end(), "address"), build.sanitizers.end());
  // The macro only tells of the address sanitizer, so this check relies on the two being switched
  // on together.
  EXPECT_NE(std::find(build.sanitizers.begin(), build.sanitizers.end(), "undefined"), build.sanitizers.end());
#else
  EXPECT_TRUE(build.sanitizers.empty());
#endif
}

TEST(HostContext, TheRunsSnapshotsGiveLoadThrottlesAndTheBusiestOtherProcesses) {
  Tree tree({{"proc/loadavg", "3.50 2.25 1.00 4/200 999\n"},
             {"sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "10\n"},
             {"sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "5\n"},
             {"sys/devices/system/cpu/cpufreq/policy0/scaling_governor", "powersave\n"},
             // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
             {"proc/100/stat", "100 (stress-ng) R 1 1 1 0 -1 0 0 0 0 0 1000 200 0 0 20 0\n"},
             {"proc/200/stat", "200 (my (odd) name) S 1 1 1 0 -1 0 0 0 0 0 50 50 0 0 20 0\n"},
             {"proc/300/stat", "300 (idle) S 1 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0\n"},
             {"proc/400/stat", "400 (old) S 1 1 1 0 -1 0 0 0 0 0 900 0 0 0 20 0\n"},
             // A kernel worker, with its start time (field 22), which renames itself for each job.
             {"proc/600/stat", "600 (kworker/0:1-events) I 2 0 0 0 -1 0 0 0 0 0 5000 300 0 0 20 0 1 0 250 0\n"},
             {"proc/self/stat", "this is no process\n"},
             {"proc/99999999999/stat", "99999999999 (too long) R 1 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0\n"}});
  // Taken before the tree is rewritten below, because the snapshot reads the files as they stand
  // at the call.
  const RunSnapshot start = TakeRunSnapshot(tree.root());
  EXPECT_TRUE(start.load.known);
  EXPECT_DOUBLE_EQ(start.load.one, 3.5);
  EXPECT_DOUBLE_EQ(start.load.fifteen, 1.0);
  // The counts of all CPUs are added up: 10 + 5.
  EXPECT_EQ(start.throttleCount, 15);
  ASSERT_TRUE(start.processes.known);
  // The five are 100, 200, 300, 400 and 600. The folder "self" is not a number, and 99999999999 is
  // too large for a process ID even though its line is well formed.
  EXPECT_EQ(start.processes.processes.size(), 5u);
  // The name may itself hold spaces and brackets, so it runs from the first opening bracket to the
  // last closing one. Stopping at the first closing bracket would cut it short and shift the
  // fields after it.
  EXPECT_EQ(start.processes.processes.at(200).name, "my (odd) name");
  // User and system time together, 50 + 50.
  EXPECT_EQ(start.processes.processes.at(200).ticks, 100u);

  // Ten seconds at 100 ticks a second later: stress-ng took 950 ticks (95 % of a CPU), the odd name
  // 300 (30 %), idle nothing, pid 400 is now another program that has run 20 ticks (2 %), and pid 500
  // started meanwhile with 150 (15 %). The worker, renamed, took 5 ticks (0.5 %, too few to name), not
  // all of its 5305.
  tree.Write({{"proc/loadavg", "4.00 3.00 2.00 5/210 1200\n"},
              {"sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "8\n"},
              {"proc/100/stat", "100 (stress-ng) R 1 1 1 0 -1 0 0 0 0 0 1900 250 0 0 20 0\n"},
              {"proc/200/stat", "200 (my (odd) name) S 1 1 1 0 -1 0 0 0 0 0 250 150 0 0 20 0\n"},
              {"proc/400/stat", "400 (new) S 1 1 1 0 -1 0 0 0 0 0 20 0 0 0 20 0\n"},
              {"proc/500/stat", "500 (cc1plus) R 1 1 1 0 -1 0 0 0 0 0 100 50 0 0 20 0\n"},
              {"proc/600/stat", "600 (kworker/0:1-mm_percpu_wq) I 2 0 0 0 -1 0 0 0 0 0 5005 300 0 0 20 0 1 0 250 0\n"}});
  RunSnapshot end = TakeRunSnapshot(tree.root());
  // Only cpu1 was rewritten, so the sum is now 10 + 8.
  EXPECT_EQ(end.throttleCount, 18);
  // The arguments after the snapshots are the seconds between them, the ticks in a second and the
  // process to leave out. For stress-ng that gives 1900 + 250 - 1200 = 950 ticks out of 10 x 100,
  // or 95 %. A changed name normally means the ID was reused, so the new program's ticks count
  // from zero, as for 400. An equal start time shows it is still the same process, as for 600, and
  // only the difference counts.
  const std::vector<BusyProcess> busy = BusiestProcesses(start.processes, end.processes, 10.0, 100, 300);
  // An assertion, because the lines below index the list. Process 300 is left out and the worker
  // falls below the threshold, so four remain, busiest first.
  ASSERT_EQ(busy.size(), 4u);
  EXPECT_EQ(busy[0].name, "stress-ng");
  EXPECT_DOUBLE_EQ(busy[0].cpuPercent, 95);
  EXPECT_EQ(busy[1].name, "my (odd) name");
  EXPECT_DOUBLE_EQ(busy[1].cpuPercent, 30);
  EXPECT_EQ(busy[2].name, "cc1plus");
  EXPECT_EQ(busy[3].name, "new");
  EXPECT_DOUBLE_EQ(busy[3].cpuPercent, 2);
  // This process is left out, and the list cut at the limit.
  const std::vector<BusyProcess> others = BusiestProcesses(start.processes, end.processes, 10.0, 100, 100, 2);
  // Without stress-ng three processes would qualify; the limit of 2 drops the least busy.
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0].name, "my (odd) name");

  HostContext context;
  // The two snapshots were really taken moments apart. The clock is set by hand to match the ten
  // seconds that the tick counts were written for.
  end.monotonicSeconds = start.monotonicSeconds + 10;
  AddRunSnapshots(start, end, &context);
  EXPECT_DOUBLE_EQ(context.loadAtStart.one, 3.5);
  EXPECT_DOUBLE_EQ(context.loadAtEnd.one, 4.0);
  // The difference of the two sums, 18 - 15, not the total since the machine started.
  EXPECT_EQ(context.throttlesDuringRun, 3);
}

TEST(HostContext, ABareTreeGivesUnknownsAndNoBusyProcesses) {
  Tree tree({});
  const RunSnapshot snapshot = TakeRunSnapshot(tree.root());
  EXPECT_FALSE(snapshot.load.known);
  EXPECT_EQ(snapshot.throttleCount, -1);
  EXPECT_FALSE(snapshot.processes.known);
  HostContext context;
  // The same snapshot serves as start and end, so no time passes between them. The unknown counts
  // must not be subtracted either: -1 less -1 would be 0 and claim a run without throttling.
  AddRunSnapshots(snapshot, snapshot, &context);
  EXPECT_EQ(context.throttlesDuringRun, -1);
  EXPECT_TRUE(context.busyProcesses.empty());
}

TEST(HostContext, DatesAreUtcInIso8601) {
  EXPECT_EQ(FormatUtc(0), "1970-01-01T00:00:00Z");
  // 1700000000 seconds are 19675 whole days and 80000 seconds, which is 22:13:20.
  EXPECT_EQ(FormatUtc(1700000000), "2023-11-14T22:13:20Z");
  // The date does not depend on the tree, so a root that does not exist still gives one. Only its
  // shape can be checked, as the time moves on.
  EXPECT_TRUE(HasShape(ReadHostContext("/nonexistent").dateUtc, "9999-99-99T99:99:99Z"));
}

}  // namespace

namespace {

using namespace results;

// A record with known values throughout, so that a value lost on the way through JSON shows up as
// a difference. The tests below also change copies of it.
HostContext FullContext() {
  HostContext context;
  // Filled by position, and most members are strings: exchanging two of them would still compile,
  // so the order must follow the declaration.
  context.build = {"2.0.0", "0123456789abcdef0123456789abcdef01234567", "v2.0.0-3-g0123456-dirty", "Release",
                   "GNU 12.2.0", "-O2 -DNDEBUG", {"address", "undefined"}, true};
  context.frontEnd = "web";
  context.userAgent = "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0";
  context.dateUtc = "2024-05-01T12:34:56Z";
  context.os = "Debian GNU/Linux 12 (bookworm)";
  context.kernel = "Linux 6.1.0-18-amd64";
  context.arch = "x86_64";
  context.cpuModel = "Intel(R) Xeon(R) Processor";
  context.logicalCores = 2;
  context.memoryBytes = 8241741824ull;
  context.memoryAvailableBytes = 4096000000ull;
  context.governor = "powersave";
  context.virtualization = "vm";
  context.virtualizationHints = {"cpu flag hypervisor", "/.dockerenv"};
  // The first member says whether the load is known; the averages follow. These fractions are
  // exact in binary, so they can be compared for equality.
  context.loadAtStart = {true, 3.5, 2.25, 1};
  context.loadAtEnd = {true, 4, 3, 2};
  context.throttlesDuringRun = 3;
  context.busyProcesses = {{100, "stress-ng", 95.5}, {500, "cc1plus", 15}};
  return context;
}

TEST(ContextJson, WritesAndReadsBackEveryField) {
  const HostContext context = FullContext();
  const nlohmann::json json = ContextToJson(context);
  EXPECT_EQ(json["host"]["cpu_model"], "Intel(R) Xeon(R) Processor");
  EXPECT_EQ(json["run"]["load_at_end"], nlohmann::json::array({4.0, 3.0, 2.0}));
  EXPECT_EQ(json["run"]["busy_processes"][0]["cpu_percent"], 95.5);
  // The JSON forms are compared rather than the records. A field that is written but not read back
  // falls to its unknown value and makes the second form differ.
  EXPECT_EQ(ContextToJson(ContextFromJson(json)), json);
  // Through text too, as a file holds it.
  EXPECT_EQ(ContextToJson(ContextFromJson(nlohmann::json::parse(json.dump()))), json);
}

TEST(ContextJson, UnknownNumbersAreNullAndReadBackAsUnknown) {
  const HostContext web = UnavailableHostContext();
  const nlohmann::json json = ContextToJson(web);
  // Indexing a constant JSON object needs the key to exist, so these checks also rely on unknown
  // numbers being written as null rather than left out.
  EXPECT_TRUE(json["host"]["logical_cores"].is_null());
  EXPECT_TRUE(json["host"]["memory_bytes"].is_null());
  EXPECT_TRUE(json["run"]["load_at_start"].is_null());
  EXPECT_TRUE(json["run"]["throttles"].is_null());
  // Texts need no null, since the words for not available are stored as they are.
  EXPECT_EQ(json["host"]["governor"], kNotAvailable);
  // Each null has to return to its own marker, 0, -1 or not known; otherwise the second writing
  // would show a number in its place.
  EXPECT_EQ(ContextToJson(ContextFromJson(json)), json);
}

// What a hand-edited, truncated or foreign file may hold: nothing throws, and each such field reads
// as unknown.
TEST(ContextJson, AnyJsonReadsWithoutThrowingAndBadFieldsAreUnknown) {
  using Json = nlohmann::json;
  // The last value is an object, because its one element is a pair that starts with a string. It
  // passes the outer check and fails only when the host section is looked into.
  for (const Json& json : {Json(nullptr), Json(42), Json::array({1, 2}), Json::object(), Json{{"host", "text"}}}) {
    const HostContext context = ContextFromJson(json);
    EXPECT_EQ(context.cpuModel, kUnknown);
    EXPECT_EQ(context.build.commit, kUnknown);
    EXPECT_EQ(context.logicalCores, 0);
    EXPECT_FALSE(context.loadAtStart.known);
  }
  // Each entry is wrong in its own way: a wrong type, a number out of range, a list with foreign
  // items or a list of the wrong length. They share one document, so a bad field must not spoil
  // its neighbours.
  const Json hostile = {
      {"front_end", 7},
      {"program", {{"sanitizers", {"address", 3, nullptr}}, {"optimised", "yes"}}},
      {"host", {{"logical_cores", -4}, {"memory_bytes", "lots"}, {"cpu_model", {{"a", 1}}}}},
      {"run", {{"load_at_start", {1, "x", 3}}, {"load_at_end", {1, 2}}, {"throttles", -2},
               {"busy_processes", {{{"pid", 9}, {"name", "x"}, {"cpu_percent", -5}}, "not a process"}}}}};
  const HostContext context = ContextFromJson(hostile);
  EXPECT_EQ(context.frontEnd, kUnknown);
  // In a list of names the usable items are kept and the others dropped, so one of three remains.
  EXPECT_EQ(context.build.sanitizers, std::vector<std::string>{"address"});
  EXPECT_TRUE(context.build.optimised);
  EXPECT_EQ(context.logicalCores, 0);
  EXPECT_EQ(context.memoryBytes, 0u);
  EXPECT_EQ(context.cpuModel, kUnknown);
  // A load is taken whole or not at all: one text among its three numbers, or only two numbers as
  // in the next check, makes it unknown.
  EXPECT_FALSE(context.loadAtStart.known);
  EXPECT_FALSE(context.loadAtEnd.known);
  EXPECT_EQ(context.throttlesDuringRun, -1);
  // The text in the list is skipped, while the process with a negative percentage is kept and its
  // share raised to 0.
  ASSERT_EQ(context.busyProcesses.size(), 1u);
  EXPECT_EQ(context.busyProcesses[0].cpuPercent, 0);
}

// Two runs on one machine differ only in what the run saw; another CPU and another build are named.
TEST(ContextJson, DifferencesNameTheMachineAndBuildNotTheRun) {
  const HostContext first = FullContext();
  HostContext second = first;
  second.dateUtc = "2024-06-01T00:00:00Z";
  second.loadAtEnd = {true, 9, 9, 9};
  second.memoryAvailableBytes = 1;
  second.busyProcesses.clear();
  // Available memory counts as part of the run, unlike the total, because it changes from moment
  // to moment on the same machine.
  EXPECT_TRUE(DifferingContexts(first, second).empty());

  second.cpuModel = "AMD EPYC 7763";
  second.build.buildType = "Debug";
  second.build.sanitizers.clear();
  const std::vector<ContextDifference> differences = DifferingContexts(first, second);
  std::vector<std::string> fields;
  for (const ContextDifference& d : differences) fields.push_back(d.field);
  // The order is that of the record, program before host, and not the order of the changes above.
  // Each name is the section and key used in the JSON.
  EXPECT_EQ(fields, (std::vector<std::string>{"program.build_type", "program.sanitizers", "host.cpu_model"}));
  EXPECT_EQ(differences[0].first, "Release");
  EXPECT_EQ(differences[0].second, "Debug");
  // Lists are shown as compact JSON text, so an empty one still reads as "[]" instead of nothing.
  EXPECT_EQ(differences[1].first, R"(["address","undefined"])");
  EXPECT_EQ(differences[1].second, "[]");
}

}  // namespace
