// The page's address read as a bench request (see page_query.h), through the bench's option table.
#include "frontend/web/page_query.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "frontend/core/bench_options.h"
#include "frontend/echo.h"

namespace webpage {
namespace {

using frontend::BenchOption;
using frontend::Refusal;
using Kind = frontend::OptionValue::Kind;

// The page's word for every test, which a list of test ids may stand for.
constexpr std::string_view kAllTests = "all";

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

// Percent-encodes all but letters, digits and "-._~".
std::string Encode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

// A bench parameter written in another case ("Bench", "RUNS"): meant as the bench's own, so refused
// rather than passed over.
bool LooksLikeOwn(std::string_view name) {
  for (const std::string& own : frontend::PageParameters()) {
    if (own.size() == name.size() &&
        std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}

bool Fail(std::string* error, std::string line) {
  *error = std::move(line);
  return false;
}

// One value of `row`'s into the request, or the page's line for it.
bool TakeOne(const BenchOption& row, std::string_view text, frontend::BenchRequest* request, std::string* error) {
  frontend::OptionInput in;
  Refusal why;
  if (frontend::ReadOptionValue(row.value, text, &in, &why)) {
    row.field.fill(*request, in);
    return true;
  }
  const std::string name = std::string(row.parameter) + "=";
  if (why.kind != Refusal::Kind::Unknown) return Fail(error, name + " is " + why.expected + ", not " + Quote(text));
  const std::string all = row.value.kind == Kind::Test ? ", or " + std::string(kAllTests) : "";
  return Fail(error, "unknown " + why.noun + " " + Quote(text) + " in " + name + " (" + why.listName + ": " +
                         frontend::Joined(why.known, ", ") + all + ")");
}

// The tests: "all", or test ids between commas (a test named twice runs once, at its first place).
bool TakeTests(const BenchOption& row, const std::string& value, frontend::BenchRequest* request, std::string* error) {
  if (value == kAllTests) return true;
  for (size_t start = 0;;) {
    const size_t comma = value.find(',', start);
    const std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty())
      return Fail(error, std::string(row.parameter) + "= needs " + std::string(kAllTests) + ", or tests between commas (" +
                             frontend::TestIdList(", ") + ")");
    if (!TakeOne(row, name, request, error)) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

bool ParsePageQuery(std::string_view query, PageRequest* out, std::string* error) {
  *out = PageRequest{};
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::map<std::string, std::string> given;  // the last value of each parameter, in alphabetical order
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    std::string name, value;
    if (!Decode(pair.substr(0, equals), &name)) continue;  // no name of ours holds a '%'
    if (!frontend::FindPageOption(name)) {
      if (!LooksLikeOwn(name)) continue;  // a tracking tag (fbclid, utm_source) or another site's: not ours to judge
      return Fail(error, "unknown parameter " + Quote(name) + " in the address (known: " +
                             frontend::Joined(frontend::PageParameters(), ", ") + ")");
    }
    if (equals != std::string_view::npos && !Decode(pair.substr(equals + 1), &value))
      return Fail(error, "the address holds a '%' that is not followed by two hex digits");
    given[name] = value;
  }

  const BenchOption& tests = frontend::OptionFor(Kind::Test);
  out->bench = given.count(tests.parameter) > 0;
  // The options of every command first (they hold without a bench), then the bench's.
  for (const bool everyCommand : {true, false}) {
    for (const auto& [name, value] : given) {
      const BenchOption& row = *frontend::FindPageOption(name);
      if ((row.reach == frontend::OptionReach::Every) != everyCommand) continue;
      if (!everyCommand && !out->bench)
        return Fail(error, name + "= goes with " + tests.parameter + "= (for example ?" + tests.parameter + "=" +
                               std::string(kAllTests) + "&" + name + "=...)");
      if (!(row.value.kind == Kind::Test ? TakeTests(row, value, &out->options, error) : TakeOne(row, value, &out->options, error)))
        return false;
    }
  }
  return true;
}

std::string PageQuery(bool bench, std::string_view device) {
  const BenchOption& tests = frontend::OptionFor(Kind::Test);
  const BenchOption& profile = frontend::OptionFor(Kind::Profile);
  std::string query = "?";
  if (bench) query += std::string(tests.parameter) + "=" + std::string(kAllTests) + "&";
  return query + profile.parameter + "=" + Encode(device);
}

}  // namespace webpage
