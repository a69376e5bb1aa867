// The host context to and from JSON, and the fields that tell two contexts apart.
#include "frontend/results/context_json.h"

#include <cmath>

namespace results {
namespace {

using Json = nlohmann::json;

// Converts a HostContext to JSON and back, and lists the fields in which two contexts differ.
// Writing turns unknown numbers (0 or -1, or a load not known) into null; reading checks that a
// key is there and of the right type and falls back to those same values, so both directions have
// to change together when a field is added. DifferingContexts compares the written JSON rather
// than the structs, so a new key under "program" or "host" is compared without further code.
Json Load(const LoadAverage& load) {
  return load.known ? Json::array({load.one, load.five, load.fifteen}) : Json(nullptr);
}

// A count or a size, written as a whole number.
template <typename Whole>
Json KnownOrNull(Whole value, bool known) {
  // The caller passes the test because the unknown value differs by field: 0 for cores and sizes,
  // -1 for throttles, where 0 is a real count.
  return known ? Json(value) : Json(nullptr);
}

// The type is tested before get, which throws on a mismatch such as a number or null where a
// string is expected.
std::string Text(const Json& group, const char* key, const char* otherwise = kUnknown) {
  const auto it = group.find(key);
  return it != group.end() && it->is_string() ? it->get<std::string>() : otherwise;
}

// A finite number ≥ 0, or `otherwise`.
double Number(const Json& group, const char* key, double otherwise) {
  const auto it = group.find(key);
  if (it == group.end() || !it->is_number()) return otherwise;
  const double value = it->get<double>();
  return std::isfinite(value) && value >= 0 ? value : otherwise;
}

// Items that are not strings are dropped and the others kept: ["a", 3, "b"] reads as two texts.
std::vector<std::string> Texts(const Json& group, const char* key) {
  std::vector<std::string> texts;
  const auto it = group.find(key);
  if (it == group.end() || !it->is_array()) return texts;
  for (const Json& item : *it) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

// All or nothing: the three values are checked before one is stored, so a load marked known is
// complete.
LoadAverage ReadLoad(const Json& group, const char* key) {
  LoadAverage load;
  const auto it = group.find(key);
  if (it == group.end() || !it->is_array() || it->size() != 3) return load;
  for (const Json& value : *it) {
    if (!value.is_number()) return load;
  }
  load.known = true;
  load.one = (*it)[0].get<double>();
  load.five = (*it)[1].get<double>();
  load.fifteen = (*it)[2].get<double>();
  return load;
}

// A static object, because Group and ContextFromJson hand out or keep references to it beyond the
// call.
const Json& EmptyObject() {
  static const Json empty = Json::object();
  return empty;
}

// A missing group reads as an empty object, so its fields take their own defaults without a
// special case. The result refers into `json`, which has to outlive it.
const Json& Group(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_object() ? *it : EmptyObject();
}

}  // namespace

Json ContextToJson(const HostContext& context) {
  const BuildInfo& build = context.build;
  // Made an array explicitly: a default Json is null, and with no busy process the file would hold
  // null instead of [].
  Json busy = Json::array();
  for (const BusyProcess& process : context.busyProcesses) {
    busy.push_back({{"pid", process.pid}, {"name", process.name}, {"cpu_percent", process.cpuPercent}});
  }
  // nlohmann/json makes a braced list an object when its entries are all pairs that start with a
  // string; one entry of another shape would turn the group into an array.
  return {
      {"front_end", context.frontEnd},
      {"user_agent", context.userAgent},
      {"date_utc", context.dateUtc},
      {"program",
       {{"version", build.version}, {"commit", build.commit}, {"describe", build.describe},
        {"build_type", build.buildType}, {"compiler", build.compiler}, {"flags", build.flags},
        {"sanitizers", build.sanitizers}, {"optimised", build.optimised}}},
      {"host",
       {{"os", context.os}, {"kernel", context.kernel}, {"arch", context.arch}, {"cpu_model", context.cpuModel},
        {"logical_cores", KnownOrNull(context.logicalCores, context.logicalCores > 0)},
        {"memory_bytes", KnownOrNull(context.memoryBytes, context.memoryBytes > 0)},
        {"governor", context.governor}, {"virtualization", context.virtualization},
        {"virtualization_hints", context.virtualizationHints}}},
      {"run",
       {{"load_at_start", Load(context.loadAtStart)}, {"load_at_end", Load(context.loadAtEnd)},
        {"memory_available_bytes",
         KnownOrNull(context.memoryAvailableBytes, context.memoryAvailableBytes > 0)},
        {"throttles", KnownOrNull(context.throttlesDuringRun, context.throttlesDuringRun >= 0)},
        {"busy_processes", busy}}},
  };
}

HostContext ContextFromJson(const Json& file) {
  const Json& json = file.is_object() ? file : EmptyObject();  // anything else reads as all unknown
  HostContext context;
  context.frontEnd = Text(json, "front_end");
  context.userAgent = Text(json, "user_agent", "");
  context.dateUtc = Text(json, "date_utc");
  const Json& program = Group(json, "program");
  BuildInfo& build = context.build;
  build.version = Text(program, "version");
  build.commit = Text(program, "commit");
  build.describe = Text(program, "describe");
  build.buildType = Text(program, "build_type");
  build.compiler = Text(program, "compiler");
  build.flags = Text(program, "flags");
  build.sanitizers = Texts(program, "sanitizers");
  const auto optimised = program.find("optimised");
  // Anything but an explicit false reads as optimised, so a file without the field does not pass
  // for an unoptimised build.
  build.optimised = optimised == program.end() || !optimised->is_boolean() || optimised->get<bool>();
  const Json& host = Group(json, "host");
  context.os = Text(host, "os");
  context.kernel = Text(host, "kernel");
  context.arch = Text(host, "arch");
  context.cpuModel = Text(host, "cpu_model");
  // Capped before the cast, since converting a double that does not fit the integer type is
  // undefined: 1e300 becomes 1000000.
  context.logicalCores = static_cast<int>(std::min(Number(host, "logical_cores", 0), 1e6));
  context.memoryBytes = static_cast<uint64_t>(std::min(Number(host, "memory_bytes", 0), 1e18));
  context.governor = Text(host, "governor");
  context.virtualization = Text(host, "virtualization");
  context.virtualizationHints = Texts(host, "virtualization_hints");
  const Json& run = Group(json, "run");
  context.loadAtStart = ReadLoad(run, "load_at_start");
  context.loadAtEnd = ReadLoad(run, "load_at_end");
  context.memoryAvailableBytes = static_cast<uint64_t>(std::min(Number(run, "memory_available_bytes", 0), 1e18));
  // The fallback -1 passes through min unchanged and stays "unknown".
  context.throttlesDuringRun = static_cast<int64_t>(std::min(Number(run, "throttles", -1), 1e18));
  const auto busy = run.find("busy_processes");
  if (busy != run.end() && busy->is_array()) {
    for (const Json& item : *busy) {
      // An entry that is no object is skipped; one with missing members is kept with the defaults.
      if (!item.is_object()) continue;
      context.busyProcesses.push_back({static_cast<int>(std::min(Number(item, "pid", 0), 1e9)), Text(item, "name"),
                                       Number(item, "cpu_percent", 0)});
    }
  }
  return context;
}

std::vector<ContextDifference> DifferingContexts(const HostContext& first, const HostContext& second) {
  const Json a = ContextToJson(first), b = ContextToJson(second);
  std::vector<ContextDifference> differences;
  // dump() would put quotes around a string, so strings are taken out bare. An unknown core count
  // shows as "null" against "8".
  auto text = [](const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); };
  auto compare = [&](const std::string& field, const Json& x, const Json& y) {
    if (x != y) differences.push_back({field, text(x), text(y)});
  };
  compare("front_end", a["front_end"], b["front_end"]);
  compare("user_agent", a["user_agent"], b["user_agent"]);
  for (const char* group : {"program", "host"}) {
    // Walks the keys of one side. Indexing the const `b` requires the key to exist, which holds
    // because ContextToJson writes the same keys for both.
    for (const auto& [key, value] : a[group].items()) compare(std::string(group) + "." + key, value, b[group][key]);
  }
  return differences;
}

}  // namespace results
