// The page's address read as a bench request (see page_query.h).
#include "frontend/web/page_query.h"

#include <map>
#include <tuple>

#include "frontend/echo.h"

namespace webpage {
namespace {

std::string Quote(std::string_view text) { return "'" + frontend::EchoText(text) + "'"; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form encoding: '+' is a space, %XX a byte. False for a '%' without two hex digits after it.
bool Decode(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      *out += ' ';
    } else if (text[i] != '%') {
      *out += text[i];
    } else if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      *out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

std::string ProfileList() {
  std::string list;
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles())
    list += std::string(list.empty() ? "" : ", ") + profile.name;
  return list;
}

bool Fail(std::string* error, std::string line) {
  *error = std::move(line);
  return false;
}

// "all", or test ids between commas; a test named twice runs once, at its first place.
bool TakeTests(const std::string& value, batch::Options* options, std::string* error) {
  if (value == "all") return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    const std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty()) return Fail(error, "bench= needs all, or tests between commas (" + batch::TestIdList(", ") + ")");
    if (!batch::FindTest(name))
      return Fail(error, "unknown test " + Quote(name) + " in bench= (tests: " + batch::TestIdList(", ") + ", or all)");
    batch::AddTestOnce(&options->tests, name);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Digits only, from `low` to kMaxRuns.
bool TakeCount(const std::string& text, int low, int* out) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::stoi(text);
  if (value < low || value > batch::kMaxRuns) return false;
  *out = value;
  return true;
}

}  // namespace

bool ParsePageQuery(std::string_view query, PageRequest* out, std::string* error) {
  *out = PageRequest{};
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::map<std::string, std::string> given;  // the last value of each parameter
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    std::string name, value;
    if (!Decode(pair.substr(0, equals), &name) ||
        (equals != std::string_view::npos && !Decode(pair.substr(equals + 1), &value)))
      return Fail(error, "the address holds a '%' that is not followed by two hex digits");
    if (name != "bench" && name != "clock" && name != "device" && name != "hashes" && name != "runs" &&
        name != "warmup")
      return Fail(error, "unknown parameter " + Quote(name) +
                             " in the address (known: bench, clock, device, hashes, runs, warmup)");
    given[name] = value;
  }

  batch::Options& options = out->options;
  if (auto device = given.find("device"); device != given.end()) {
    if (!handheld::FindDisplayProfile(device->second))
      return Fail(error, "unknown device " + Quote(device->second) + " in device= (profiles: " + ProfileList() + ")");
    options.device = device->second;
  }
  const auto bench = given.find("bench");
  if (bench == given.end()) {
    for (const char* name : {"clock", "hashes", "runs", "warmup"})
      if (given.count(name)) return Fail(error, std::string(name) + "= goes with bench= (for example ?bench=all&" + name + "=...)");
    return true;
  }
  out->bench = true;
  options.command = batch::Command::Bench;
  if (!TakeTests(bench->second, &options, error)) return false;
  if (auto clock = given.find("clock"); clock != given.end()) {
    if (clock->second == "virtual") options.clock = handheld::ClockKind::Virtual;
    else if (clock->second != "real") return Fail(error, "clock= is real or virtual, not " + Quote(clock->second));
  }
  for (auto [name, count, low] : {std::tuple{"runs", &options.runs, 1}, std::tuple{"warmup", &options.warmup, 0}}) {
    if (auto value = given.find(name); value != given.end() && !TakeCount(value->second, low, count)) {
      return Fail(error, std::string(name) + "= is a whole number from " + std::to_string(low) + " to " +
                             std::to_string(batch::kMaxRuns) + ", not " + Quote(value->second));
    }
  }
  if (auto hashes = given.find("hashes"); hashes != given.end()) {
    if (hashes->second != "0" && hashes->second != "1")
      return Fail(error, "hashes= is 1 or 0, not " + Quote(hashes->second));
    options.frameHashes = hashes->second == "1";
  }
  return true;
}

}  // namespace webpage
