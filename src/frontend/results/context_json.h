// The host context in a result file, and what differs between two of them.
//
// ContextToJson writes three groups with snake_case keys; a number that is not known is null:
//   {"front_end": "native", "user_agent": "", "date_utc": "2024-05-01T12:34:56Z",
//    "program": {"version", "commit", "describe", "build_type", "compiler", "flags",
//                "sanitizers": [...], "optimised": true},
//    "host": {"os", "kernel", "arch", "cpu_model", "logical_cores", "memory_bytes", "governor",
//             "virtualization", "virtualization_hints": [...]},
//    "run": {"load_at_start": [1 min, 5 min, 15 min], "load_at_end": [...], "memory_available_bytes",
//            "throttles": n, "busy_processes": [{"pid", "name", "cpu_percent"}, ...]}}
// ContextFromJson reads it back and never throws: what is missing or of the wrong type reads as
// unknown ("unknown", 0, -1 or not known), so a hand-edited or older file still compares.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/results/host_context.h"

namespace results {

nlohmann::json ContextToJson(const HostContext& context);
HostContext ContextFromJson(const nlohmann::json& json);

// A field that tells two machines or builds apart: everything under "program" and "host", the front
// end and the user agent; not the date nor anything under "run".
struct ContextDifference {
  std::string field;  // "host.cpu_model", "program.build_type", "front_end", ...
  std::string first, second;  // the two values as text (strings bare, lists as JSON)
};
std::vector<ContextDifference> DifferingContexts(const HostContext& first, const HostContext& second);

}  // namespace results
