// The bench request's option table and the reading of its values (see bench_options.h).
#include "frontend/core/bench_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "frontend/word_list.h"

namespace frontend {
namespace {

using Kind = OptionValue::Kind;
using handheld::ClockKind;

// One list serves both the --clock row and ClockWord(), so the word a report shows is the word the
// option reads. Built on the first call, it is ready whenever Table() copies it.
const OptionValue& ClockWords() {
  static const OptionValue words = Words<ClockKind>({{"real", ClockKind::Real}, {"virtual", ClockKind::Virtual}});
  return words;
}

// The operands: each names a test, which joins the run once.
const FieldAccess<BenchRequest> kTestList = {
    [](BenchRequest& request, const OptionInput& in) { AddTestOnce(&request.tests, in.text); }, nullptr};

// Built on the first call and const from then on, so the pointers, references and span handed out
// below stay valid. Row order counts: the help follows it and OptionFor() takes the first match.
// --target and --max-time write their defaults from the constants, since their fields start at 0
// for "not given" and "{default}" would show that 0.
const std::vector<BenchOption>& Table() {
  static const std::vector<BenchOption> rows = {
      {"TEST", "bench", OptionReach::Bench, Test(), kTestList, nullptr,
       TestIdList(" ") + " (default: all six, in this order)"},
      {"-r,--runs", "runs", OptionReach::Bench, Count(1, kMaxRuns, {{"auto", kAutoRuns}}), Field<&BenchRequest::runs>(),
       "N|auto", "run the tests N times (default {default}), or auto: until the scores are sure (--target)"},
      {"--target", nullptr, OptionReach::Bench, Decimal(0.1, 50), Field<&BenchRequest::targetPercent>(), "PCT",
       "with --runs auto: each end of a score's 95 % interval within PCT % of its median ({low} to {high}, default " +
           DecimalText(kDefaultTargetPercent) + ")"},
      {"--max-time", nullptr, OptionReach::Bench, Count(1, kMaxAutoSeconds), Field<&BenchRequest::maxTimeS>(), "SECONDS",
       "with --runs auto: start no run after SECONDS ({low} to {high}, default " + std::to_string(kDefaultMaxTimeS) +
           "; at least " + std::to_string(kAutoLeastRuns) + " runs)"},
      {"-w,--warmup", "warmup", OptionReach::Bench, Count(0, kMaxRuns), Field<&BenchRequest::warmup>(), "N",
       "run them N times first without counting them (default {default})"},
      {"--flicker-answer", nullptr, OptionReach::Bench, Words<bool>({{"yes", true}, {"no", false}}),
       Field<&BenchRequest::flickerYes>(), nullptr, "the answer to the Flicker test's question (default {default})"},
      {"--screenshot", nullptr, OptionReach::Bench, Path(), Field<&BenchRequest::screenshot>(), "FILE.png",
       "save the screen at the end, before the program closes"},
      {"--frame-hashes", "hashes", OptionReach::Bench, Flag(), Field<&BenchRequest::frameHashes>(), nullptr,
       "every frame's FNV-1a hash in the JSON (frame_hashes), to compare builds frame by frame"},
      {"--clock", "clock", OptionReach::BenchAndScript, ClockWords(), Field<&BenchRequest::clock>(), nullptr,
       "the device's clock (default {default}; virtual: time moves only when the device waits)"},
      {"--dump-frames", nullptr, OptionReach::BenchAndScript, Path(), Field<&BenchRequest::dumpFrames>(), "DIR",
       "write every frame to DIR/<test>/NNNN.rgb565 (with --runs, the first run only)"},
      {"--dump-format", nullptr, OptionReach::BenchAndScript,
       Words<DumpFormat>({{"raw", DumpFormat::Raw}, {"png", DumpFormat::Png}}), Field<&BenchRequest::dumpFormat>(),
       nullptr, "the frame files' format (default {default}: 153,600 bytes, little-endian RGB565)"},
      {"--replace-frames", nullptr, OptionReach::BenchAndScript, Flag(), Field<&BenchRequest::replaceFrames>(), nullptr,
       "remove the frames an earlier run left in DIR/<test> (without it such a folder is refused)"},
      {"--device", "device", OptionReach::Every, Profile(), Field<&BenchRequest::device>(), "NAME",
       "the display profile (default {default}; see --list-devices)"},
  };
  return rows;
}

// Digits only (no sign, no space), in range; a number too long for an int is out of range too. Or one
// of the count's words.
bool ReadCount(const OptionValue& value, std::string_view text, int* out) {
  // Words go first because the digits check would refuse them. For --runs "auto" gives 0, while a
  // typed "0" matches no word and then falls below the lower limit of 1.
  for (const OptionWord& word : value.words) {
    if (text == word.word) {
      *out = word.value;
      return true;
    }
  }
  // An empty text has to be named here, as the search for a non-digit finds nothing in it. The
  // digits check also stops "-5", which from_chars would accept. Leading zeros pass: "007" is 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // An overlong number leaves `number` at 0, which is within --warmup's limits, so the error code
  // has to be tested as well as the range.
  if (error != std::errc() || end != text.data() + text.size() || number < value.low || number > value.high) return false;
  *out = number;
  return true;
}

// Digits, then optionally a point and digits ("1", "0.5"; not ".5", "1.", "+1", "1e2"), in range.
bool ReadDecimal(const OptionValue& value, std::string_view text, double* out) {
  // Without a point, `whole` is the entire text and "0" stands in for the fraction, so both parts
  // can take the same check. "1." and ".5" fail on an empty part, "1.2.3" on the point left in its
  // fraction "2.3".
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
  for (const std::string_view digits : {whole, fraction})
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // strtod needs a terminated string, which a string_view does not promise. Its other forms
  // (exponent, hexadecimal, "inf") were refused by the digits check.
  const double number = std::strtod(std::string(text).c_str(), nullptr);
  // Both limits are themselves allowed: --target takes 0.1 and 50, but not 50.1.
  if (number < value.least || number > value.most) return false;
  *out = number;
  return true;
}

std::vector<std::string> WordList(const OptionValue& value) {
  std::vector<std::string> words;
  for (const OptionWord& word : value.words) words.push_back(word.word);
  return words;
}

// Replaces every occurrence. The search resumes after the inserted text, so a replacement that
// contains the token cannot loop forever.
void Replace(std::string* text, std::string_view token, const std::string& with) {
  for (size_t at = text->find(token); at != std::string::npos; at = text->find(token, at + with.size()))
    text->replace(at, token.size(), with);
}

}  // namespace

// The values follow OptionValue's member order; the two zeros are `least` and `most`, which a
// count does not use.
OptionValue Count(int low, int high, std::vector<OptionWord> words) {
  return OptionValue{Kind::Count, low, high, 0, 0, std::move(words)};
}
OptionValue Decimal(double least, double most) { return OptionValue{Kind::Decimal, 0, 0, least, most, {}}; }
OptionValue Flag() { return OptionValue{Kind::Flag}; }
OptionValue Path() { return OptionValue{Kind::Path}; }
OptionValue Profile() { return OptionValue{Kind::Profile}; }
OptionValue Test() { return OptionValue{Kind::Test}; }

// Each case fills both a value and a refusal, whatever the result, and the end hands out just the
// one that applies. A refused text therefore leaves *out as it was, and an accepted one leaves
// *why.
bool ReadOptionValue(const OptionValue& value, std::string_view text, OptionInput* out, Refusal* why) {
  OptionInput in;
  Refusal refusal;
  bool ok = false;
  switch (value.kind) {
    case Kind::Count:
      ok = ReadCount(value, text, &in.number);
      refusal.expected = "a whole number from " + std::to_string(value.low) + " to " + std::to_string(value.high);
      if (!value.words.empty()) refusal.expected += ", or " + JoinWords(WordList(value), "or");
      break;
    case Kind::Decimal:
      ok = ReadDecimal(value, text, &in.decimal);
      refusal.expected = "a number from " + DecimalText(value.least) + " to " + DecimalText(value.most);
      break;
    case Kind::Words:
      for (const OptionWord& word : value.words) {
        if (text == word.word) {
          in.number = word.value;
          ok = true;
        }
      }
      refusal.expected = JoinWords(WordList(value), "or");
      break;
    case Kind::Flag:
      // Just these two spellings count; "true" or "yes" is refused.
      ok = text == "1" || text == "0";
      in.number = text == "1";
      refusal.expected = "1 or 0";
      break;
    case Kind::Path:
      // Only emptiness is checked here, not whether the file or folder exists.
      ok = !text.empty();
      in.text = text;
      refusal.kind = Refusal::Kind::Empty;
      break;
    case Kind::Profile:
      ok = handheld::FindDisplayProfile(std::string(text)) != nullptr;
      in.text = text;
      // This assigns the whole Refusal in member order, emptying `known`, so it must come before
      // the loop that fills the list.
      refusal = {Refusal::Kind::Unknown, "", "device", "profiles", {}};
      for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) refusal.known.push_back(profile.name);
      break;
    case Kind::Test:
      ok = FindTest(text) != nullptr;
      in.text = text;
      refusal = {Refusal::Kind::Unknown, "", "test", "tests", {}};
      for (const TestId& id : TestIds()) refusal.known.push_back(id.name);
      break;
  }
  if (ok && out) *out = std::move(in);
  if (!ok && why) *why = std::move(refusal);
  return ok;
}

// The reverse of reading a word: for --flicker-answer 0 gives "no". If two words shared a number,
// the first would win.
std::string WordOf(const OptionValue& value, int number) {
  for (const OptionWord& word : value.words)
    if (word.value == number) return word.word;
  return "";
}


std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : std::string(separator)) + word;
  return out;
}

std::span<const BenchOption> BenchOptions() { return Table(); }

// A row of `kind` must exist, as the search result is dereferenced without a test for end(). Where
// several rows share a kind the first is meant: Path gives --screenshot, not --dump-frames.
const BenchOption& OptionFor(Kind kind) {
  return *std::find_if(Table().begin(), Table().end(), [kind](const BenchOption& row) { return row.value.kind == kind; });
}

// Rows without a page parameter hold a null pointer, which must be tested before the comparison
// reads it as a string.
const BenchOption* FindPageOption(std::string_view parameter) {
  for (const BenchOption& row : Table())
    if (row.parameter && parameter == row.parameter) return &row;
  return nullptr;
}

std::vector<std::string> PageParameters() {
  std::vector<std::string> names;
  for (const BenchOption& row : Table())
    if (row.parameter) names.push_back(row.parameter);
  std::sort(names.begin(), names.end());
  return names;
}

// Works on its own copy of the help line. With a null `initial`, as for the operands, "{default}"
// is not replaced. --max-time's limits become "1 to 3600", --target's "0.1 to 50".
std::string FillHelp(std::string help, const OptionValue& value, const OptionInput* initial) {
  if (initial) Replace(&help, "{default}", value.kind == Kind::Words     ? WordOf(value, initial->number)
                                           : value.kind == Kind::Count   ? std::to_string(initial->number)
                                           : value.kind == Kind::Decimal ? DecimalText(initial->decimal)
                                                                         : initial->text);
  const bool decimal = value.kind == Kind::Decimal;
  Replace(&help, "{low}", decimal ? DecimalText(value.least) : std::to_string(value.low));
  Replace(&help, "{high}", decimal ? DecimalText(value.most) : std::to_string(value.high));
  return help;
}

// %g drops trailing zeros, so 1.0 gives "1". From a million up it switches to an exponent, a form
// ReadDecimal() refuses.
std::string DecimalText(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// A clock kind absent from ClockWords() would give "".
std::string ClockWord(handheld::ClockKind clock) { return WordOf(ClockWords(), static_cast<int>(clock)); }

}  // namespace frontend
