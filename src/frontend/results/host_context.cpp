// Reading the host's facts from its /proc and /sys files (the list is in the header).
#include "frontend/results/host_context.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace results {
namespace {

namespace fs = std::filesystem;

#if defined(__EMSCRIPTEN__)
// Collects facts about the machine, its load and its processes from files below a root folder.
// ReadHostContext gathers what stays fixed; TakeRunSnapshot records load, throttle count and
// process ticks at one moment, and AddRunSnapshots turns two such snapshots into what happened
// between them, so one is taken before the run and one after, passed in that order. Facts that
// cannot be read become "unknown", 0, -1 or a false `known`, not an error. In a browser
// ReadHostContext returns UnavailableHostContext before it touches a file.
constexpr bool kInBrowser = true;  // no /proc nor /sys: every host fact is "not available"
#else
constexpr bool kInBrowser = false;
#endif

// Files are read and parsed with the C library alone, never a stream: this runs during a bench, when
// the device may have taken every descriptor there is (`ulimit -n`), and then a failed open must be
// an unknown fact and nothing more (under UBSan, the first type check of a stream object needs a
// descriptor of its own, and fails the run without one).
constexpr size_t kMostBytes = size_t{16} << 20;  // more than any /proc or /sys file of ours holds

// The whole of a small file, or false when it cannot be read.
bool ReadText(const std::string& root, const std::string& path, std::string* text) {
  // `path` has to be relative: joining an absolute path with fs::path's operator/ would discard
  // the root. O_CLOEXEC keeps the descriptor out of programs started with exec.
  const int fd = ::open((fs::path(root) / path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text->clear();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it got data, which is no failure of the file.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero is the end of the file; a negative result is an error, and `text` may then hold the
      // part read before it.
      ok = got == 0;
      break;
    }
    text->append(buffer, static_cast<size_t>(got));
    // Bounds the memory used. The loop ends with `ok` still true, so the text up to here is
    // returned as read.
    if (text->size() > kMostBytes) break;
  }
  ::close(fd);
  return ok;
}

// Calls `take` with each line of `text`, without its newline, until it returns true.
template <typename Take>
void ForEachLine(const std::string& text, Take take) {
  for (size_t at = 0; at < text.size();) {
    // find gives npos, the largest size_t, for a last line without newline; min turns that into
    // the end of the text. "a\n\nb\n" yields "a", "" and "b", with no empty line after the last
    // newline.
    const size_t end = std::min(text.find('\n', at), text.size());
    if (take(text.substr(at, end - at))) return;
    at = end + 1;
  }
}

// Each whitespace-separated word of `text`.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  const char* const space = " \t\r\n\f\v";
  for (size_t at = text.find_first_not_of(space); at != std::string::npos;) {
    const size_t end = text.find_first_of(space, at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // Blanks at the end make find_first_not_of return npos, so the loop stops without adding an
    // empty word.
    at = end == std::string::npos ? end : text.find_first_not_of(space, end);
  }
  return words;
}

// The names in a folder (not "." and ".."), or false when it cannot be read.
bool FolderNames(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(dir);
  return true;
}

// A whole number that is all of `text`.
bool WholeNumber(const std::string& text, long long* value) {
  // strtoll reads nothing from an empty text and leaves `end` at its start, which is also its end,
  // so the test below would accept it as 0.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 10);
  // errno tells a number out of range; the position of `end` rejects trailing characters as in
  // "12kB".
  return errno == 0 && end == text.c_str() + text.size();
}

std::string Trim(const std::string& text) {
  const char* const space = " \t\r\n\f\v";
  const size_t begin = text.find_first_not_of(space);
  // Blank text leaves here, as the arithmetic below needs a first and a last visible character.
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// The first line of a file, trimmed, or "" when it cannot be read.
std::string FirstLine(const std::string& root, const std::string& path) {
  std::string text;
  if (!ReadText(root, path, &text)) return "";
  return Trim(text.substr(0, text.find('\n')));
}

std::string OrUnknown(const std::string& value) { return value.empty() ? kUnknown : value; }

// The value of the first "key<sep>value" line of `text` whose key is `key` (cpuinfo's "model name\t: X",
// meminfo's "MemTotal:  8000 kB", os-release's KEY="value").
std::string Field(const std::string& text, const std::string& key, char separator) {
  std::string value;
  ForEachLine(text, [&](const std::string& line) {
    // Splits at the first separator, so the value may contain more of them; trimming the key
    // removes the tab before cpuinfo's colon. Lines with no separator are passed over.
    const size_t at = line.find(separator);
    if (at == std::string::npos || Trim(line.substr(0, at)) != key) return false;
    value = Trim(line.substr(at + 1));
    return true;
  });
  return value;
}

std::string OsName(const std::string& root) {
  std::string text;
  // The second path is tried when the first cannot be read, not when it lacks PRETTY_NAME.
  if (!ReadText(root, "etc/os-release", &text) && !ReadText(root, "usr/lib/os-release", &text)) return kUnknown;
  std::string name = Field(text, "PRETTY_NAME", '=');
  // Removes one matching pair of quotes. The size test keeps a lone quote from counting as both
  // ends, where size() - 2 would wrap around.
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  return OrUnknown(name);
}

std::string Kernel(const std::string& root) {
  const std::string type = FirstLine(root, "proc/sys/kernel/ostype");
  const std::string release = FirstLine(root, "proc/sys/kernel/osrelease");
  // The release is the part that matters: without it the kernel is unknown, while a missing type
  // just leaves the release alone.
  if (release.empty()) return kUnknown;
  return type.empty() ? release : type + " " + release;
}

// The architecture this program was compiled for, which can differ from the kernel's: a 32-bit x86
// build gives "i686" on a 64-bit system too. ReadHostContext uses it when the kernel's own file is
// not there.
const char* CompiledArch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__i386__)
  return "i686";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#elif defined(__wasm32__)
  return "wasm32";
#else
  return kUnknown;
#endif
}

std::string CpuModel(const std::string& cpuinfo) {
  // The key depends on the architecture, so the names are tried in this order and the first with a
  // value wins.
  for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
    const std::string value = Field(cpuinfo, key, ':');
    if (!value.empty()) return value;
  }
  return kUnknown;
}

// "0-3,6" counts 5; anything else, or more CPUs than any machine has, counts 0 (unknown).
int CountCpuList(const std::string& list) {
  constexpr long long kMostCpus = 1 << 20;
  long long count = 0;
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    const std::string part = Trim(list.substr(at, end - at));
    at = end + 1;
    // Searching from index 1 keeps a leading minus from being taken for a range: "-3" goes whole
    // to WholeNumber and is then refused as negative.
    const size_t dash = part.find('-', 1);
    long long first = 0, last = 0;
    if (!WholeNumber(Trim(part.substr(0, dash)), &first) || first < 0 || first >= kMostCpus) return 0;
    // A single number is a range of one, from itself to itself.
    last = first;
    if (dash != std::string::npos &&
        (!WholeNumber(Trim(part.substr(dash + 1)), &last) || last < first || last >= kMostCpus)) {
      return 0;
    }
    // Both ends are included: in "0-3,6" the first part adds 3 - 0 + 1 = 4 and the second 6 - 6 +
    // 1 = 1.
    count += last - first + 1;
    if (count > kMostCpus) return 0;
  }
  return static_cast<int>(count);
}

int LogicalCores(const std::string& root, const std::string& cpuinfo) {
  const int online = CountCpuList(FirstLine(root, "sys/devices/system/cpu/online"));
  // The list of online CPUs is preferred; when it is missing or malformed, the "processor" lines
  // of cpuinfo are counted, and 0 remains when there are none.
  if (online > 0) return online;
  int processors = 0;
  ForEachLine(cpuinfo, [&processors](const std::string& line) {
    if (line.rfind("processor", 0) == 0 && line.find(':') != std::string::npos) ++processors;
    // false keeps ForEachLine going, so the count covers the whole text.
    return false;
  });
  return processors;
}

uint64_t MeminfoBytes(const std::string& meminfo, const char* key) {
  const std::string value = Field(meminfo, key, ':');  // "8000 kB"
  char* end = nullptr;
  const unsigned long long kib = std::strtoull(value.c_str(), &end, 10);
  // A missing key leaves an empty value, from which strtoull takes no digit, and gives 0. The
  // kernel's kB are units of 1024 bytes: "8000 kB" becomes 8192000.
  return end == value.c_str() ? 0 : static_cast<uint64_t>(kib) * 1024;
}

// Compares whole words, so a longer flag that merely contains `word` does not match.
bool HasWord(const std::string& line, const std::string& word) {
  const std::vector<std::string> words = Words(line);
  return std::find(words.begin(), words.end(), word) != words.end();
}

// What the DMI strings of a virtual machine hold (the common part of systemd-detect-virt's table;
// Hyper-V's product is "Virtual Machine").
const char* const kHypervisorNames[] = {"KVM", "QEMU", "VMware", "VirtualBox", "innotek", "Xen", "Bochs",
                                        "Parallels", "BHYVE", "OpenStack", "Virtual Machine"};

void ReadVirtualization(const std::string& root, const std::string& cpuinfo, HostContext* context) {
  std::vector<std::string>& hints = context->virtualizationHints;
  bool vm = false;
  // Field returns the first processor's flags line, which stands for the others here.
  if (HasWord(Field(cpuinfo, "flags", ':'), "hypervisor")) {
    vm = true;
    hints.push_back("cpu flag hypervisor");
  }
  for (const char* file : {"sys_vendor", "product_name"}) {
    const std::string value = FirstLine(root, std::string("sys/class/dmi/id/") + file);
    if (value.empty()) continue;
    for (const char* name : kHypervisorNames) {
      // A part of the string is enough, with case respected: "VMware, Inc." matches "VMware". The
      // break keeps a file to one hint even if several names fit.
      if (value.find(name) != std::string::npos) {
        vm = true;
        hints.push_back(std::string("dmi ") + file + " " + value);
        break;
      }
    }
  }
  const std::string hypervisor = FirstLine(root, "sys/hypervisor/type");
  if (!hypervisor.empty()) {
    vm = true;
    hints.push_back("hypervisor type " + hypervisor);
  }
  bool container = false;
  for (const char* marker : {".dockerenv", "run/.containerenv", "run/systemd/container"}) {
    // access tests that the file exists without taking a descriptor. The hint names the path as
    // seen from the root, not with `root` in front.
    if (::access((fs::path(root) / marker).c_str(), F_OK) == 0) {
      container = true;
      hints.push_back(std::string("/") + marker);
    }
  }
  // A virtual machine outranks a container when both show signs, but the hints list both. "none
  // seen" claims no more than that no sign was found.
  context->virtualization = vm ? "vm" : container ? "container" : "none seen";
}

LoadAverage ReadLoad(const std::string& root) {
  LoadAverage load;
  // All three numbers must convert. An unreadable file gives "", for which sscanf returns EOF and
  // the load stays unknown, whatever the fields hold.
  load.known = std::sscanf(FirstLine(root, "proc/loadavg").c_str(), "%lf %lf %lf", &load.one, &load.five,
                           &load.fifteen) == 3;
  return load;
}

int64_t ThrottleCount(const std::string& root) {
  int64_t total = -1;
  std::vector<std::string> names;
  // An unreadable folder leaves `names` empty, so the result stays -1, as when no CPU has a
  // counter.
  FolderNames((fs::path(root) / "sys/devices/system/cpu").string(), &names);
  for (const std::string& name : names) {
    // A digit must follow "cpu", which leaves out neighbours such as "cpufreq" and "cpuidle".
    if (name.size() < 4 || name.rfind("cpu", 0) != 0 || !std::isdigit(static_cast<unsigned char>(name[3]))) continue;
    const std::vector<std::string> words =
        Words(FirstLine(root, "sys/devices/system/cpu/" + name + "/thermal_throttle/core_throttle_count"));
    long long count = 0;
    // max lifts the -1 to 0 before the first addition: counts of 2 and 3 give 2, then 5. A CPU
    // without a readable counter adds nothing.
    if (!words.empty() && WholeNumber(words[0], &count)) total = std::max<int64_t>(total, 0) + count;
  }
  return total;
}

// "pid (name) state ppid …": the name may hold spaces and parentheses, so the fields are counted
// from the last ')'. utime and stime are the 14th and 15th fields.
bool ParseStat(const std::string& line, ProcessSample::Times* times) {
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  times->name = line.substr(open + 1, close - open - 1);
  // Index 0 is field 3, so field N is at N - 3: utime at 11, stime at 12 and the start time, field
  // 22, at 19.
  const std::vector<std::string> fields = Words(line.substr(close + 1));  // fields 3, 4, ...
  if (fields.size() < 13) return false;
  long long user = 0, system = 0;
  if (!WholeNumber(fields[11], &user) || !WholeNumber(fields[12], &system) || user < 0 || system < 0) return false;
  times->ticks = static_cast<uint64_t>(user) + static_cast<uint64_t>(system);
  long long start = 0;
  // A missing start time does not fail the line; BusiestProcesses then compares names instead.
  times->startKnown = fields.size() >= 20 && WholeNumber(fields[19], &start) && start >= 0;
  times->start = times->startKnown ? static_cast<uint64_t>(start) : 0;
  return true;
}

ProcessSample SampleProcesses(const std::string& root) {
  ProcessSample sample;
  std::vector<std::string> names;
  if (!FolderNames((fs::path(root) / "proc").string(), &names)) return sample;
  sample.known = true;
  for (const std::string& name : names) {
    // The other entries of /proc, such as "meminfo" or "self", are not processes.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
    const long pid = std::strtol(name.c_str(), nullptr, 10);  // a pid fits an int; anything longer is no pid
    ProcessSample::Times times;
    // Nine digits are at most 999999999, so the cast to int below fits. A process that ended since
    // the folder was listed reads as "", which ParseStat refuses.
    if (name.size() <= 9 && ParseStat(FirstLine(root, "proc/" + name + "/stat"), &times)) {
      sample.processes[static_cast<int>(pid)] = times;
    }
  }
  return sample;
}

// The monotonic clock does not jump when the date is set, so the difference of two snapshots is a
// true duration.
double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// The text is 20 characters, so the buffer has room for it and its terminator. gmtime_r writes to
// a local struct, not to storage shared between threads.
std::string FormatUtc(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The build, the date and the compiled architecture are known without any host file; the numbers
// keep the defaults of HostContext.
HostContext UnavailableHostContext() {
  HostContext context;
  context.build = ThisBuild();
  context.frontEnd = "web";
  context.dateUtc = FormatUtc(std::time(nullptr));
  context.os = context.kernel = context.cpuModel = context.governor = context.virtualization = kNotAvailable;
  context.arch = CompiledArch();
  return context;
}

HostContext ReadHostContext(const std::string& root) {
  if (kInBrowser) return UnavailableHostContext();
  HostContext context;
  context.build = ThisBuild();
  context.frontEnd = "native";
  context.dateUtc = FormatUtc(std::time(nullptr));
  context.os = OsName(root);
  context.kernel = Kernel(root);
  const std::string arch = FirstLine(root, "proc/sys/kernel/arch");
  context.arch = arch.empty() ? CompiledArch() : arch;
  std::string cpuinfo, meminfo;
  // The results of both reads may be ignored: a failure leaves the string empty or cut short, and
  // the functions below give their unknown value for a key they do not find.
  ReadText(root, "proc/cpuinfo", &cpuinfo);
  ReadText(root, "proc/meminfo", &meminfo);
  context.cpuModel = CpuModel(cpuinfo);
  context.logicalCores = LogicalCores(root, cpuinfo);
  context.memoryBytes = MeminfoBytes(meminfo, "MemTotal");
  context.memoryAvailableBytes = MeminfoBytes(meminfo, "MemAvailable");
  context.governor = OrUnknown(FirstLine(root, "sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"));
  ReadVirtualization(root, cpuinfo, &context);
  return context;
}

RunSnapshot TakeRunSnapshot(const std::string& root) {
  RunSnapshot snapshot;
  // The clock is read at the same point of both snapshots, so the time from here to the process
  // sampling largely cancels out in the difference.
  snapshot.monotonicSeconds = MonotonicSeconds();
  snapshot.load = ReadLoad(root);
  snapshot.throttleCount = ThrottleCount(root);
  snapshot.processes = SampleProcesses(root);
  return snapshot;
}

std::vector<BusyProcess> BusiestProcesses(const ProcessSample& before, const ProcessSample& after, double seconds,
                                          long ticksPerSecond, int selfPid, size_t limit, double minPercent) {
  std::vector<BusyProcess> busy;
  // Without both samples there is nothing to subtract, and a duration or tick rate of zero would
  // divide by zero below.
  if (!before.known || !after.known || seconds <= 0 || ticksPerSecond <= 0) return busy;
  for (const auto& [pid, times] : after.processes) {
    if (pid == selfPid) continue;
    const auto earlier = before.processes.find(pid);
    const bool bothStarts = earlier != before.processes.end() && earlier->second.startKnown && times.startKnown;
    // A pid can be reused during the run. It counts as the same process when the start times
    // agree, or the names where a start is unknown, and its ticks have not gone down.
    const bool same = earlier != before.processes.end() &&
                      (bothStarts ? earlier->second.start == times.start : earlier->second.name == times.name) &&
                      earlier->second.ticks <= times.ticks;
    // A process that was not there before has spent its whole CPU time since the first sample, so
    // its full count is taken.
    const uint64_t ticks = same ? times.ticks - earlier->second.ticks : times.ticks;
    // Percent of one CPU: 150 ticks at 100 per second are 1.5 s, which over 3 s is 50 %. Several
    // busy threads can bring a process above 100.
    const double percent = 100.0 * static_cast<double>(ticks) / static_cast<double>(ticksPerSecond) / seconds;
    if (percent >= minPercent) busy.push_back({pid, times.name, percent});
  }
  std::stable_sort(busy.begin(), busy.end(),
                   [](const BusyProcess& a, const BusyProcess& b) { return a.cpuPercent > b.cpuPercent; });
  // Cut after sorting, so that the busiest remain.
  if (busy.size() > limit) busy.resize(limit);
  return busy;
}

void AddRunSnapshots(const RunSnapshot& start, const RunSnapshot& end, HostContext* context) {
  context->loadAtStart = start.load;
  context->loadAtEnd = end.load;
  // From 5 to 8 gives 3. A start of -1, or an end below the start (an unknown end is -1), gives -1
  // for unknown instead of a wrong difference.
  context->throttlesDuringRun = start.throttleCount >= 0 && end.throttleCount >= start.throttleCount
                                    ? end.throttleCount - start.throttleCount
                                    : -1;
  // Passes this program's own pid, so that the bench does not report itself as a busy process.
  context->busyProcesses = BusiestProcesses(start.processes, end.processes,
                                            end.monotonicSeconds - start.monotonicSeconds,
                                            sysconf(_SC_CLK_TCK), static_cast<int>(getpid()));
}

}  // namespace results
